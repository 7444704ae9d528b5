/*
 * Checks the rotation and matrix conventions the rest of the engine builds on, mostly by applying
 * a rotation to a known axis and comparing where it ends up. Results are compared within a
 * tolerance because the trigonometry rounds.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerRotatesWithYUpAndZForward) {
    struct Case {
        Vec3 euler;
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right()},  // yaw turns forward to the right
        {{90, 0, 0}, Vec3::forward(), Vec3::down()},   // pitch down
        {{0, 0, 90}, Vec3::right(), Vec3::up()},       // roll
        {{0, -90, 0}, Vec3::forward(), Vec3::left()},
    };
    for (const Case& c : cases)
        ExpectNear(Quat::Euler(c.euler) * c.in, c.out);
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {89, 10, 0}};
    for (Vec3 a : angles) {
        const Quat q = Quat::Euler(a);
        // The rotations are compared, not the angles, because different Euler triples can describe
        // the same rotation.
        const Quat back = Quat::Euler(q.eulerAngles());
        EXPECT_LT(Quat::Angle(q, back), 0.05f) << a.x << "," << a.y << "," << a.z;
    }
    // Angles are reported as positive turns, so -90 comes back as 270.
    ExpectNear(Quat::Euler(0, -90, 0).eulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(Math, LookRotationFacesTheDirection) {
    const Vec3 dir = Vec3(1, 0, 1).normalized();
    ExpectNear(Quat::LookRotation(dir) * Vec3::forward(), dir);
    ExpectNear(Quat::LookRotation(dir) * Vec3::up(), Vec3::up());
    // Straight up: still a valid rotation facing up.
    ExpectNear(Quat::LookRotation(Vec3::up()) * Vec3::forward(), Vec3::up());
}

TEST(Math, SlerpTakesTheShorterArc) {
    const Quat a = Quat::Euler(0, 10, 0);
    const Quat b = Quat::Euler(0, 350, 0);
    const Quat negB{-b.x, -b.y, -b.z, -b.w};  // the same rotation, other hemisphere
    // Exactly one of the two targets has a negative dot product with a, so Slerp has to handle the
    // sign. Halfway from 10 to 350 degrees is 0 by the short way and 180 by the long one.
    for (Quat target : {b, negB}) {
        const Quat mid = Quat::Slerp(a, target, 0.5f);
        ExpectNear(mid * Vec3::forward(), Vec3::forward());
    }
}

TEST(Math, MatrixInverseUndoesTrs) {
    const Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(30, 60, 10), {2, 2, 2});
    const Vec3 p(4, -5, 6);
    ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
}
