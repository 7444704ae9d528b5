/*
 * Draws every random value from one generator, created on first use with a fixed seed, so a run
 * that sets no seed still repeats. The functions map its raw 32-bit outputs to their ranges. Some
 * redraw until a value fits, so the number of draws per call can vary, and adding or reordering
 * calls shifts later results.
 */
#include "platform/Random.h"

namespace {
// xoshiro128** seeded through splitmix64: small, fast and well distributed.
struct Generator {
    uint32_t s[4];

    // Each of two 64-bit outputs fills two state words. They cannot both be zero, which matters
    // because an all-zero state would yield zeros forever.
    void Seed(uint64_t seed) {
        for (int i = 0; i < 2; ++i) {
            uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            z ^= z >> 31;
            s[i * 2] = static_cast<uint32_t>(z);
            s[i * 2 + 1] = static_cast<uint32_t>(z >> 32);
        }
    }
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t Next() {
        const uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

Generator& Gen() {
    static Generator g = [] {
        Generator x{};
        x.Seed(0x7472616b6c61ULL);
        return x;
    }();
    return g;
}

// [0, 1) with 24 bits of precision.
float Unit() {
    // A float holds 24 bits exactly, so the largest result, 16777215/16777216, stays below 1.
    return static_cast<float>(Gen().Next() >> 8) * (1.0f / 16777216.0f);
}
}  // namespace

void Random::InitState(uint64_t seed) {
    Gen().Seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Widened first, because a span from a negative to a large positive bound can overflow int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift, with rejection to remove the bias.
    uint64_t m = static_cast<uint64_t>(Gen().Next()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 modulo span: for a span of 6 it is 4, so low words 0 to 3 are redrawn.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(Gen().Next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(m >> 32));
}

float Random::value() {
    return static_cast<float>(Gen().Next()) * (1.0f / 4294967295.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        const Vec3 p(Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f);
        if (p.sqrMagnitude() <= 1.0f)
            return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const Vec2 p(Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f);
        if (p.sqrMagnitude() <= 1.0f)
            return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        const Vec3 p = insideUnitSphere();
        // Normalising a vector shorter than about 0.01 would magnify rounding errors, so it is
        // redrawn.
        if (p.sqrMagnitude() > 1e-4f)
            return p.normalized();
    }
}
