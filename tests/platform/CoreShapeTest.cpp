// Closed-form distances and sweeps between spheres, capsules and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/bullet/CoreShape.h"

namespace {

// Turns by `yawDeg` about Y and then by `rollDeg` about Z, because setEulerZYX takes its angles in
// the order Z, Y, X. The X angle stays zero.
btTransform Pose(const btVector3& at, float yawDeg = 0.0f, float rollDeg = 0.0f) {
    btQuaternion q;
    q.setEulerZYX(rollDeg * SIMD_RADS_PER_DEG, yawDeg * SIMD_RADS_PER_DEG, 0.0f);
    return btTransform(q, at);
}

// Half extents of 1, so the faces lie at -1 and +1 on each axis; the expected numbers in the
// tables below rest on that.
const CoreShape kUnitBox = CoreShape::Box(Pose({0, 0, 0}), {1, 1, 1});

TEST(CoreShape, DistancesBetweenCores) {
    // `distance` runs from core to core with the radii left out. A sphere of radius 0.5 at height
    // 3 is therefore 2 from the face at height 1, not 1.5.
    struct Case {
        const char* what;
        CoreShape moving;
        CoreShape other;
        float distance;
    };
    const float diagonal = std::sqrt(2.0f);
    // The corner case has its nearest point inside the segment: halfway, at (1.5, 2, 1.5), it is
    // (0.5, 1, 0.5) from the corner (1, 1, 1), which gives sqrt(1.5). The turned box points an
    // edge along X, sqrt(2) from its centre.
    const Case cases[] = {
        {"point over a face", CoreShape::Sphere({0, 3, 0}, 0.5f), kUnitBox, 2.0f},
        {"point off an edge", CoreShape::Sphere({2, 2, 0}, 0.5f), kUnitBox, diagonal},
        {"point off a corner", CoreShape::Sphere({2, 2, 2}, 0.5f), kUnitBox, std::sqrt(3.0f)},
        {"point inside", CoreShape::Sphere({0.5f, 0, 0}, 0.5f), kUnitBox, 0.0f},
        {"segment along a face", CoreShape::Capsule({-5, 1.5f, 0}, {5, 1.5f, 0}, 0.3f), kUnitBox,
         0.5f},
        {"segment passing a corner", CoreShape::Capsule({3, 2, 0}, {0, 2, 3}, 0.3f), kUnitBox,
         std::sqrt(0.5f * 0.5f * 2 + 1.0f)},
        {"segment through the box", CoreShape::Capsule({0, -5, 0}, {0, 5, 0}, 0.3f), kUnitBox,
         0.0f},
        {"point beside a turned box", CoreShape::Sphere({3, 0, 0}, 0.1f),
         CoreShape::Box(Pose({0, 0, 0}, 45.0f), {1, 1, 1}), 3.0f - diagonal},
        {"crossed segments", CoreShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.1f),
         CoreShape::Capsule({0, 2, -1}, {0, 2, 1}, 0.1f), 2.0f},
        {"parallel segments", CoreShape::Capsule({0, 0, 0}, {4, 0, 0}, 0.1f),
         CoreShape::Capsule({2, 0, 3}, {8, 0, 3}, 0.1f), 3.0f},
        {"two points", CoreShape::Sphere({0, 0, 0}, 0.1f), CoreShape::Sphere({0, 0, 5}, 1.0f),
         5.0f},
    };
    for (const Case& c : cases) {
        const CoreContact contact = CoreDistance(c.moving, c.other);
        EXPECT_NEAR(contact.distance, c.distance, 1e-4f) << c.what;
        // The two reported points must lie as far apart as the reported distance, so they have to
        // coincide where the cores overlap and the distance is 0.
        EXPECT_NEAR((contact.onMoving - contact.onStill).length(), contact.distance, 1e-5f)
            << c.what;
    }
}

// The piece-by-piece minimum against a dense walk along the segment, for segments and boxes
// drawn at random: a missed piece shows as a distance above the walked one.
TEST(CoreShape, SegmentToBoxMatchesAWalkAlongTheSegment) {
    // A fixed seed draws the same rounds on each run, so a round number in a failure can be
    // replayed.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-4.0f, 4.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    for (int round = 0; round < 300; ++round) {
        const CoreShape box = CoreShape::Box(Pose({place(random), place(random), place(random)},
                                                  angle(random), angle(random)),
                                             {size(random), size(random), size(random)});
        const CoreShape segment = CoreShape::Capsule(
            {place(random), place(random), place(random)},
            {place(random), place(random), place(random)}, 0.2f);
        // In the box's own frame the box is axis-aligned, and its nearest point to `p` is `p`
        // clamped to the half extents.
        const btTransform inverse = box.pose.inverse();
        float walked = 1e9f;
        for (int k = 0; k <= 4000; ++k) {
            const btVector3 p = inverse * segment.a.lerp(segment.b, k / 4000.0f);
            btVector3 q = p;
            // setMax raises each component to at least -half, and setMin then lowers it to at most
            // half. With half extents of 1, (3, 0.5, -2) becomes (1, 0.5, -1), sqrt(5) away.
            q.setMax(-box.half);
            q.setMin(box.half);
            walked = std::min(walked, (p - q).length());
        }
        const float found = CoreDistance(segment, box).distance;
        // Each walked sample is a real point of the segment, so the walk can't fall below the true
        // minimum; only rounding is allowed for here.
        EXPECT_LE(found, walked + 1e-4f) << "round " << round;
        // Endpoints differ by at most 8 per axis, so a segment is under 13.9 long and its samples
        // under 0.0035 apart. The walk overshoots the minimum by less than that, well within 0.01.
        EXPECT_GE(found, walked - 0.01f) << "round " << round;
    }
}

TEST(CoreShape, SweepsFindTheFirstTouch) {
    // `fraction` is the share of `delta` travelled at first touch, and `normal` points from the
    // still shape towards the moving one.
    struct Case {
        const char* what;
        CoreShape moving;
        btVector3 delta;
        CoreShape still;
        bool hits;
        float fraction;
        btVector3 normal;
    };
    // Touch comes when the cores are a radius sum apart: the falling sphere goes from 3 to 1.5,
    // which is 1.5 of its 4. At the edge, the sphere's centre ends 0.5 * sqrt(0.5) beyond it in
    // both x and y, hence the diagonal normal.
    const Case cases[] = {
        {"sphere falling on a face", CoreShape::Sphere({0, 3, 0}, 0.5f), {0, -4, 0}, kUnitBox,
         true, 1.5f / 4.0f, {0, 1, 0}},
        {"capsule walking into a side", CoreShape::Capsule({-3, -0.5f, 0}, {-3, 0.5f, 0}, 0.4f),
         {4, 0, 0}, kUnitBox, true, 1.6f / 4.0f, {-1, 0, 0}},
        {"sphere reaching an edge", CoreShape::Sphere({3, 1 + 0.5f * std::sqrt(0.5f), 0}, 0.5f),
         {-2, 0, 0}, kUnitBox, true, (2.0f - 0.5f * std::sqrt(0.5f)) / 2.0f,
         btVector3(1, 1, 0).normalized()},
        {"falling short", CoreShape::Sphere({0, 3, 0}, 0.5f), {0, -1, 0}, kUnitBox, false, 0, {}},
        {"passing by", CoreShape::Sphere({-3, 2, 0}, 0.5f), {6, 0, 0}, kUnitBox, false, 0, {}},
        {"leaving", CoreShape::Sphere({0, 1.6f, 0}, 0.5f), {0, 2, 0}, kUnitBox, false, 0, {}},
        {"touching at the start", CoreShape::Sphere({0, 1.5f, 0}, 0.5f), {0, -1, 0}, kUnitBox,
         true, 0.0f, {0, 1, 0}},
        {"capsule meeting a capsule", CoreShape::Capsule({0, 0, -1}, {0, 0, 1}, 0.5f), {5, 0, 0},
         CoreShape::Capsule({4, -1, 0}, {4, 1, 0}, 0.5f), true, 3.0f / 5.0f, {-1, 0, 0}},
        {"onto a turned box", CoreShape::Sphere({0, 5, 0}, 0.5f), {0, -5, 0},
         CoreShape::Box(Pose({0, 0, 0}, 0.0f, 45.0f), {1, 1, 1}), true,
         (5.0f - std::sqrt(2.0f) - 0.5f) / 5.0f, btVector3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        CoreSweepHit hit;
        const bool hits = SweepCore(c.moving, c.delta, c.still, hit);
        ASSERT_EQ(hits, c.hits) << c.what;
        // Misses carry placeholder fractions and normals, which must not be compared.
        if (!hits)
            continue;
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-3f) << c.what;
        EXPECT_NEAR(hit.normal.dot(c.normal), 1.0f, 1e-3f) << c.what;
        // The point is on the still shape, one radius from the moved core.
        const CoreContact at = CoreDistance(c.moving.Shifted(c.delta * hit.fraction), c.still);
        EXPECT_NEAR(at.distance, c.moving.radius + c.still.radius, 2e-3f) << c.what;
    }
}

TEST(CoreShape, PenetrationPushesOutTheShortWay) {
    struct Case {
        const char* what;
        CoreShape moving;
        CoreShape still;
        btVector3 push;
    };
    // A push covers what the radius lacks outside the box, or the way out plus the radius from
    // inside. The capsule's lowest core point, at 0.6, must rise to 1.3, hence 0.7; the two
    // spheres need 2 - 1.5 = 0.5.
    const Case cases[] = {
        {"sunk into a face", CoreShape::Sphere({0, 1.4f, 0}, 0.5f), kUnitBox, {0, 0.1f, 0}},
        {"core inside, near the top", CoreShape::Capsule({-0.2f, 0.6f, 0}, {0.2f, 0.8f, 0}, 0.3f),
         kUnitBox, {0, 0.7f, 0}},
        {"core inside, near a side", CoreShape::Sphere({-0.9f, 0, 0}, 0.3f), kUnitBox,
         {-0.4f, 0, 0}},
        {"two spheres", CoreShape::Sphere({0, 0, 1.5f}, 1.0f), CoreShape::Sphere({0, 0, 0}, 1.0f),
         {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        btVector3 push;
        ASSERT_TRUE(CorePenetration(c.moving, c.still, 1e-4f, push)) << c.what;
        EXPECT_NEAR((push - c.push).length(), 0.0f, 1e-4f) << c.what;
        btVector3 after;
        // Applying the push must end the overlap; the larger tolerance leaves room for rounding in
        // `push`.
        EXPECT_FALSE(CorePenetration(c.moving.Shifted(push), c.still, 1e-3f, after)) << c.what;
    }
    btVector3 push;
    EXPECT_FALSE(CorePenetration(CoreShape::Sphere({0, 1.5f, 0}, 0.5f), kUnitBox, 1e-4f, push))
        << "touching is not sinking";
}

TEST(CoreShape, TheWorldsShapesBecomeCores) {
    const btTransform at = Pose({1, 2, 3}, 90.0f);
    CoreShape core;
    btBoxShape box(btVector3(1, 2, 3));
    // Bullet keeps a box's margin within its stated size, so the core must have the full half
    // extents and not ones shortened by 0.04.
    box.setMargin(0.04f);
    ASSERT_TRUE(CoreShape::Of(box, at, core));
    EXPECT_EQ(core.kind, CoreShape::Kind::Box);
    EXPECT_NEAR((core.half - btVector3(1, 2, 3)).length(), 0.0f, 1e-6f) << "margin inside";

    btCapsuleShapeX capsule(0.5f, 2.0f);  // radius, length of the core
    ASSERT_TRUE(CoreShape::Of(capsule, at, core));
    EXPECT_NEAR(core.radius, 0.5f, 1e-6f);
    EXPECT_NEAR((core.b - core.a).length(), 2.0f, 1e-5f);
    // A yaw of 90 degrees carries the capsule's X axis onto Z; fabs accepts either order of the
    // ends.
    EXPECT_NEAR(std::fabs((core.b - core.a).normalized().z()), 1.0f, 1e-5f) << "turned by yaw";

    btCylinderShape cylinder(btVector3(1, 1, 1));
    EXPECT_FALSE(CoreShape::Of(cylinder, at, core));
}

}  // namespace
