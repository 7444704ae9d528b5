#pragma once
// An authored curve: keyframes (time, value, in and out tangents) joined by cubic Hermite segments,
// constant before the first key and after the last. Used as an ease (tweens read it over its key
// range) and wherever a designer draws a value over time. Copies share the immutable key list, so
// handing a curve to a tween costs no allocation.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Fields.h"
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes (value per unit of time) arriving at and leaving the key; an infinite one holds the
    // previous value until the next key (a step).
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    TL_RECORD_FIELDS(Keyframe, t) {
        t.Field("time", &Keyframe::time).Duration();
        t.Field("value", &Keyframe::value);
        t.Field("inTangent", &Keyframe::inTangent);
        t.Field("outTangent", &Keyframe::outTangent);
    }
};

class AnimationCurve {
public:
    // --- construction
    AnimationCurve() = default;
    // Keys are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys)
        : AnimationCurve(std::vector<Keyframe>(keys)) {}
    // A straight line and an S-curve with flat ends between two points.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    // What is wrong with these keys for a curve (a time or value that is not a finite number), or
    // nothing; for content validation.
    static std::optional<std::string> CheckKeys(const std::vector<Keyframe>& keys);

    // --- reading
    float Evaluate(float time) const;
    int length() const { return _keys ? static_cast<int>(_keys->size()) : 0; }
    const std::vector<Keyframe>& keys() const;
    bool empty() const { return length() == 0; }
    float firstTime() const { return empty() ? 0.0f : keys().front().time; }
    float lastTime() const { return empty() ? 0.0f : keys().back().time; }

private:
    std::shared_ptr<const std::vector<Keyframe>> _keys;
};

// A curve in content: its list of keys, [{"time": 0, "value": 0, "outTangent": 2}, ...].
template <>
struct FieldCodec<AnimationCurve> {
    static constexpr std::string_view kind = "curve";
    static bool Read(const FieldNode& node, AnimationCurve& out, FieldContext& context);
    static std::string Dump(const AnimationCurve& v) {
        return FieldCodec<std::vector<Keyframe>>::Dump(v.keys());
    }
};
