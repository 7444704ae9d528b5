/*
 * Evaluates keyframed curves by cubic Hermite interpolation. Construction sorts the keys once and
 * freezes them in a shared list, and evaluation relies on that order for its binary search. The
 * key check stands apart: the constructor does not run it.
 */
#include "platform/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    // Stable, so keys sharing a time keep their given order; past that time, Evaluate continues
    // from the last of them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    _keys = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    const float slope =
        timeEnd == timeStart ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    // With both inner tangents equal to the slope the cubic becomes a line: from (0, 0) to (2, 4)
    // the slope is 2, and time 1 gives 0.5 + 2 - 0.5 = 2.
    return AnimationCurve({{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}});
}

std::optional<std::string> AnimationCurve::CheckKeys(const std::vector<Keyframe>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!std::isfinite(keys[i].time))
            return fmt::format("key {}: time is not a finite number", i);
        if (!std::isfinite(keys[i].value)) {
            return fmt::format("key {}: value is not a finite number", i);
        }
        // Infinite tangents pass, since Evaluate reads them as steps.
        if (std::isnan(keys[i].inTangent) || std::isnan(keys[i].outTangent)) {
            return fmt::format("key {}: tangent is not a number", i);
        }
    }
    return std::nullopt;
}

const std::vector<Keyframe>& AnimationCurve::keys() const {
    static const std::vector<Keyframe> none;
    return _keys ? *_keys : none;
}

float AnimationCurve::Evaluate(float time) const {
    if (empty())
        return 0.0f;
    const std::vector<Keyframe>& k = *_keys;
    if (time <= k.front().time)
        return k.front().value;
    if (time >= k.back().time)
        return k.back().value;
    // First key strictly after `time`; the segment is [next - 1, next].
    const auto next = std::upper_bound(k.begin(), k.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (dt <= 0.0f)
        return b.value;
    // Tested before the arithmetic, because at s = 0 an infinite tangent would be multiplied by
    // zero and give NaN.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, so dt rescales them.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}
