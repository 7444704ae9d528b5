#pragma once
// What crosses between the engine's values and the library's: vectors and rotations converted,
// and kept within what the library can hold.
//
// The world reaches kWorldLimit from the origin along each axis, and no vector handed to the
// library is longer along one: far beyond any level (content keeps its positions within 100 km),
// near enough that the library's sums and products of coordinates stay finite (its trees
// multiply the edges of boxes that span the world). A value beyond is pulled in to the limit,
// one that is not a number taken as 0, so a pose that got out of hand cannot break the trees.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Math.h"

constexpr float kWorldLimit = 1e6f;
// No shape is larger along an axis (half sizes, radii, the scale they are built with).
constexpr float kMaxExtent = 1e5f;
// A body faster than this, along or around an axis, has run away: it is stopped.
constexpr float kMaxSpeed = 1e5f;
constexpr float kMinExtent = 1e-3f;
constexpr float kMaxQueryDistance = 1e5f;

inline float Within(float v, float limit) {
    return std::isnan(v) ? 0.0f : std::clamp(v, -limit, limit);
}
inline bool Inside(const btVector3& v, float limit) {
    return std::fabs(v.x()) <= limit && std::fabs(v.y()) <= limit && std::fabs(v.z()) <= limit;
}

inline btVector3 ToBt(Vec3 v) {
    return {Within(v.x, kWorldLimit), Within(v.y, kWorldLimit), Within(v.z, kWorldLimit)};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// A rotation that is none (not a number, or of no length) is taken as no rotation.
inline btQuaternion ToBt(Quat q) {
    const btQuaternion r(q.x, q.y, q.z, q.w);
    const btScalar length2 = r.length2();
    return std::isfinite(length2) && length2 > 1e-12f ? r : btQuaternion::getIdentity();
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.x(), q.y(), q.z(), q.w()).normalized();
}
inline Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A size, radius or scale as a shape is built with it.
inline float Extent(float v) {
    return std::isnan(v) ? kMinExtent : std::clamp(v, kMinExtent, kMaxExtent);
}
// How far a query reaches: not beyond kMaxQueryDistance, nowhere for what is not a number.
inline float QueryLength(float maxDistance) {
    return std::isnan(maxDistance) ? 0.0f : std::min(maxDistance, kMaxQueryDistance);
}

inline bool SameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
