#pragma once
// A shake preset of the smoothed follow rig: its kind, length, strength and oscillations.

#include <cstdint>

#include "platform/Fields.h"

enum class ShakeType : int32_t { Die = 0, Hit = 1 };

TL_ENUM_NAMES(ShakeType, {ShakeType::Die, "Die"}, {ShakeType::Hit, "Hit"});

struct CameraShakeTypeEntry {
    ::ShakeType ShakeType = ::ShakeType::Die;
    float Duration = 0.0f;
    float Strength = 0.0f;
    int Vibrato = 0;

    TL_RECORD_FIELDS(CameraShakeTypeEntry, t) {
        t.Field("ShakeType", &CameraShakeTypeEntry::ShakeType);
        t.Field("Duration", &CameraShakeTypeEntry::Duration).Min(0).Duration();
        t.Field("Strength", &CameraShakeTypeEntry::Strength).Size();
        t.Field("Vibrato", &CameraShakeTypeEntry::Vibrato);
    }
};
