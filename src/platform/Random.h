#pragma once
// The engine's one random generator. Everything random in the game draws from it, so a seeded
// run repeats exactly. The mapping from raw bits to values is our own (not the standard
// library's distributions), so a seed gives the same values with every compiler.

#include <cstdint>

#include "platform/Math.h"

namespace Random {
void InitState(uint64_t seed);
// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Uniform float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Uniform float in [0, 1].
float value();
Vec3 insideUnitSphere();
Vec2 insideUnitCircle();
Vec3 onUnitSphere();
}  // namespace Random
