#pragma once
// Standard ease functions: map a tween's progress (0..1) to the fraction of the change applied.
// Every ease gives 0 at 0 and 1 at 1; back and elastic overshoot in between. Content files name
// them as written here ("Linear", "OutQuad", "InOutSine"); ParseEase also takes other casings
// and '-' or '_' separators ("in-out-sine").

#include <array>
#include <string_view>

#include "platform/Fields.h"
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Every ease, in declaration order; for tools and tests.
const std::array<Ease, kEaseCount>& AllEases();

// The eased fraction for progress `t`; t is clamped to 0..1.
float EaseValue(Ease ease, float t);

// --- names
std::string_view EaseName(Ease ease);
// False (and `out` unchanged) if `name` is no ease.
bool ParseEase(std::string_view name, Ease& out);

// Eases in content by name ("InOutSine"), with the casings ParseEase accepts.
template <>
struct FieldCodec<Ease> {
    static constexpr std::string_view kind = "ease";
    static bool Read(const FieldNode& node, Ease& out, FieldContext& context);
    static std::string Dump(Ease v);
};
