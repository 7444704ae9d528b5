#pragma once
// How one kind of action effect looks: its particle burst, how far above the place it starts and
// how many copies stand ready (bursts close together in time each get their own).

#include <cstdint>

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

struct BurstLook {
    int32_t burstCount = 12;
    Color color = Color::white();
    float lifetime = 0.5f;
    float speed = 2.5f;
    float size = 0.2f;
    float gravity = 6.0f;
    Vec3 offset;
    int32_t copies = 4;

    // Gives a burst this look; its directions come from its own generator (so playing it leaves
    // the game's random sequence alone) and spray upwards.
    void ApplyTo(ParticleEffect& burst) const {
        burst.burstCount = burstCount;
        burst.startColor = color;
        burst.lifetime = lifetime;
        burst.startSpeed = speed;
        burst.startSize = size;
        burst.gravity = gravity;
        burst.upwardsOnly = true;
        burst.ownRandom = true;
    }

    TL_RECORD_FIELDS(BurstLook, t) {
        t.Field("burstCount", &BurstLook::burstCount).Range(0, 96);
        t.Field("color", &BurstLook::color);
        t.Field("lifetime", &BurstLook::lifetime).Range(0.01, 10).Duration();
        t.Field("speed", &BurstLook::speed).Range(0, 100).Speed();
        t.Field("size", &BurstLook::size).Range(0, 10).Size();
        t.Field("gravity", &BurstLook::gravity).Range(-100, 100).Speed();
        t.Field("offset", &BurstLook::offset).Position();
        t.Field("copies", &BurstLook::copies).Range(1, 16);
    }
};
