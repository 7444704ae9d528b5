// The ease functions; the classic closed forms (sine, polynomial, exponential, circular, back with
// overshoot 1.70158, elastic with period 0.3, bounce as four parabolas).
#include "platform/tween/Ease.h"

#include <cctype>
#include <cmath>

#include "platform/Math.h"

namespace {
constexpr float kBack = 1.70158f;
// About 2.595, a stronger pull because each half of the in-out curve is drawn at half height.
constexpr float kBackInOut = kBack * 1.525f;
// The sine argument advances by 10t, so dividing by 3 gives a period of 0.3. The in-out form uses
// 20t and 4.5, a period of 0.225.
constexpr float kElastic = 2.0f * MathF::PI / 3.0f;
constexpr float kElasticInOut = 2.0f * MathF::PI / 4.5f;

float OutBounce(float t) {
    // All four arcs share the curvature 7.5625, which is 2.75 squared, so they meet at height 1.
    // The first reaches 1 at t = 1/2.75; the second dips to 0.75 at its middle and is back at 1
    // half a step of 1/2.75 later.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Expects t within 0 to 1, which EaseValue ensures; beyond 1 the circular forms would take the
// root of a negative number.
float Evaluate(Ease ease, float t) {
    using std::cos;
    using std::pow;
    using std::sin;
    using std::sqrt;
    constexpr float pi = MathF::PI;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - cos(t * pi / 2.0f);
        case Ease::OutSine:
            return sin(t * pi / 2.0f);
        case Ease::InOutSine:
            return -(cos(pi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The in-out powers use factors 2, 4, 8 and 16 so that both halves meet at 0.5 when t
            // is 0.5. Here t = 0.75 gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1.0f - pow(1.0f - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        case Ease::InExpo:
            // The power alone would start at 2^-10, about 0.001, so the start is pinned to exactly
            // 0. OutExpo pins its end for the same reason.
            return t <= 0.0f ? 0.0f : pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            return t < 0.5f ? pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (sqrt(1.0f - pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        case Ease::InBack:
            // Dips below zero before rising: t = 0.5 gives about -0.088. Callers must accept
            // values outside 0 to 1.
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            // The mirror image of InBack, 1 - InBack(1 - t), written with u = t - 1; it overshoots
            // 1 before settling.
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f
                       ? (pow(2.0f * t, 2.0f) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) /
                             2.0f
                       : (pow(2.0f * t - 2.0f, 2.0f) *
                              ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) +
                          2.0f) /
                             2.0f;
        case Ease::InElastic:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            // The shift of 10.75 makes the sine -1 at t = 1, so the curve arrives at 1. Near t = 0
            // it is still about -0.0005, hence the exact return above.
            return -pow(2.0f, 10.0f * t - 10.0f) * sin((t * 10.0f - 10.75f) * kElastic);
        case Ease::OutElastic:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            return pow(2.0f, -10.0f * t) * sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
        case Ease::InOutElastic:
            if (t <= 0.0f || t >= 1.0f)
                return t;
            // At t = 0.5 the sine is -1 and the power is 1, so both branches give 0.5 and join
            // without a jump.
            return t < 0.5f ? -(pow(2.0f, 20.0f * t - 10.0f) *
                                sin((20.0f * t - 11.125f) * kElasticInOut)) /
                                  2.0f
                            : (pow(2.0f, -20.0f * t + 10.0f) *
                               sin((20.0f * t - 11.125f) * kElasticInOut)) /
                                      2.0f +
                                  1.0f;
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half plays a bounce at double speed and half height: t = 0.25 gives (1 -
            // 0.765625) / 2, about 0.117.
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // A value that matches no case behaves as Linear, in line with EaseName's fallback.
    return t;
}

// Indexed by the numeric value of Ease, so the order must follow the enum; EaseName and ParseEase
// both rely on it.
constexpr std::string_view kNames[kEaseCount] = {
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
    "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
    "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};

// Compares ignoring case and the separators '-', '_' and ' '.
bool SameName(std::string_view canonical, std::string_view text) {
    // Counts matched canonical characters. Separators are skipped in `text` alone, so "in-out
    // quad" matches "InOutQuad".
    size_t i = 0;
    for (char c : text) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        if (i >= canonical.size())
            return false;
        const auto lower = [](char ch) {
            // The cast matters because std::tolower is undefined for negative char values other
            // than EOF.
            return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        };
        if (lower(c) != lower(canonical[i]))
            return false;
        ++i;
    }
    // Rejects text that stops early, such as "InOut" against "InOutQuad", and empty text too.
    return i == canonical.size();
}
}  // namespace

const std::array<Ease, kEaseCount>& AllEases() {
    // Built on the first call by casting 0 to kEaseCount - 1, so the enum's values must be
    // contiguous from 0. The returned reference stays valid until the program ends.
    static const std::array<Ease, kEaseCount> all = [] {
        std::array<Ease, kEaseCount> a{};
        for (int i = 0; i < kEaseCount; ++i)
            a[static_cast<size_t>(i)] = static_cast<Ease>(i);
        return a;
    }();
    return all;
}

float EaseValue(Ease ease, float t) {
    // Only the input is clamped: t = 1.5 gives the end value, but the back and elastic curves may
    // still leave 0 to 1.
    return Evaluate(ease, MathF::Clamp01(t));
}

std::string_view EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : std::string_view("Linear");
}

bool ParseEase(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (SameName(kNames[i], name)) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    // `out` is untouched on failure, so a caller can preset a default.
    return false;
}
