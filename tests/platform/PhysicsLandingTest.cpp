// Bodies landing: one that lands flat on flat ground is put on it and sleeps at once; any other
// landing is the library's, and ends resting where it would. Either way it wakes when touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestScene.h"

namespace {

// A rail's box (the rail prefab's size at its scale).
const Vec3 kRail(1.06f, 0.24f, 1.26f);

SceneObject& DropBox(const char* name, Vec3 at, Quat rotation, Vec3 size = kRail) {
    SceneObject& o = MakeBox(name, at, size);
    o.SetRotation(rotation);
    o.AddComponent<Rigidbody>();
    return o;
}

SceneObject& Ground() {
    return MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
}

// The angle between an object's up and the world's, in degrees.
float Tilt(const SceneObject& o) {
    const Vec3 up = o.rotation() * Vec3::up();
    return std::acos(std::clamp(std::fabs(up.y), 0.0f, 1.0f)) * MathF::Rad2Deg;
}

struct Landing {
    const char* name;
    Quat rotation;
    float restY;       // where its centre rests
    int stepsToSleep;  // from its first touch of the ground, at most
    float tolerance;   // of its resting height, and of its tilt from a face (x 100 degrees/m)
};

class PhysicsLanding : public ::testing::TestWithParam<Landing> {};

TEST_P(PhysicsLanding, RestsWhereItLandsAndSleeps) {
    const Landing c = GetParam();
    SceneObject* rail = nullptr;
    PhysicsScene scene([&] {
        Ground();
        rail = &DropBox("Rail", Vec3(2, 1.0f, -1), c.rotation);
    });
    Rigidbody& body = *rail->GetComponent<Rigidbody>();
    int touched = -1;
    int asleep = -1;
    for (int step = 0; step < 300 && asleep < 0; ++step) {
        scene.Steps(1);
        if (touched < 0 && rail->position().y < c.restY + 0.02f)
            touched = step;
        if (body.IsSleeping())
            asleep = step;
    }
    ASSERT_GE(touched, 0) << c.name;
    ASSERT_GE(asleep, 0) << c.name;
    EXPECT_LE(asleep - touched, c.stepsToSleep) << c.name;
    EXPECT_NEAR(rail->position().y, c.restY, c.tolerance) << c.name;
    EXPECT_NEAR(rail->position().x, 2.0f, 0.2f) << c.name;
    EXPECT_NEAR(rail->position().z, -1.0f, 0.2f) << c.name;
    // It rests on a face, whichever it landed on.
    const float tilt = Tilt(*rail);
    const float maxTilt = 100.0f * c.tolerance;
    EXPECT_TRUE(tilt < maxTilt || std::fabs(tilt - 90.0f) < maxTilt) << c.name << " tilt " << tilt;
    // And stays there.
    const Vec3 rest = rail->position();
    scene.Steps(50);
    EXPECT_TRUE(body.IsSleeping()) << c.name;
    EXPECT_EQ(rail->position(), rest) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PhysicsLanding,
    ::testing::Values(
        // Flat on flat ground: settled in the step it lands, or the one after.
        Landing{"flat", Quat::identity(), 0.12f, 3, 0.01f},
        Landing{"flat, turned", Quat::Euler(0, 37, 0), 0.12f, 3, 0.01f},
        Landing{"on its side", Quat::Euler(0, 0, 90), 0.53f, 3, 0.01f},
        // Tilted: the library tips it over onto a face and it rests there as it always did
        // (a box rocking on an edge, with points on the ground at both ends, is not flat yet).
        Landing{"tilted", Quat::Euler(20, 0, 0), 0.12f, 200, 0.01f},
        Landing{"on a corner", Quat::Euler(25, 0, 30), 0.12f, 200, 0.01f}),
    [](const ::testing::TestParamInfo<Landing>& param) {
        std::string name = param.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(PhysicsLandingOnBodies, ARailDroppedOnARestingRailRestsOnIt) {
    SceneObject* lower = nullptr;
    SceneObject* upper = nullptr;
    PhysicsScene scene([&] {
        Ground();
        lower = &DropBox("Lower", Vec3(0, 0.3f, 0), Quat::identity());
    });
    scene.Steps(30);
    ASSERT_TRUE(lower->GetComponent<Rigidbody>()->IsSleeping());
    upper = &DropBox("Upper", Vec3(0, 1.2f, 0), Quat::identity());
    scene.Steps(60);
    EXPECT_TRUE(upper->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_NEAR(upper->position().y, 0.12f + 0.24f, 0.03f);
    EXPECT_NEAR(lower->position().y, 0.12f, 0.02f);
    EXPECT_LT(Tilt(*upper), 2.0f);
}

TEST(PhysicsLandingOnBodies, ASettledRailWakesWhenPushedAndWhenItsGroundGoes) {
    SceneObject* rail = nullptr;
    SceneObject* ground = nullptr;
    SceneObject* pusher = nullptr;
    PhysicsScene scene([&] {
        ground = &Ground();
        rail = &DropBox("Rail", Vec3(0, 0.6f, 0), Quat::identity());
        pusher = &MakeBox("Pusher", Vec3(-3, 0.3f, 0), Vec3(1, 0.5f, 2));
        pusher->AddComponent<Rigidbody>().SetIsKinematic(true);
    });
    scene.Steps(30);
    ASSERT_TRUE(rail->GetComponent<Rigidbody>()->IsSleeping());
    for (int i = 0; i < 60; ++i) {
        pusher->SetPosition(pusher->position() + Vec3(0.05f, 0, 0));
        scene.Steps(1);
    }
    EXPECT_GT(rail->position().x, 0.1f);  // woken and pushed along

    scene.Steps(100);
    ground->SetActive(false);
    scene.Steps(20);
    EXPECT_LT(rail->position().y, -0.5f);  // falls when the ground goes
}

// While it falls, a rail is seen as any falling body is: moving, not asleep, hit by rays, and
// entering and leaving the triggers it passes through.
TEST(PhysicsLandingOnBodies, AFallingRailIsSeenFallingAndMeetsTriggersOnTheWay) {
    std::vector<std::string> log;
    SceneObject* rail = nullptr;
    PhysicsScene scene([&] {
        Ground();
        SceneObject& gate = MakeBox("Gate", Vec3(0, 2.5f, 0), Vec3(3, 0.5f, 3), true);
        gate.AddComponent<ContactLog>().log = &log;
        rail = &DropBox("Rail", Vec3(0, 4.0f, 0), Quat::identity());
    });
    Rigidbody& body = *rail->GetComponent<Rigidbody>();
    scene.Steps(10);
    ASSERT_GT(rail->position().y, 2.0f);
    EXPECT_LT(body.velocity().y, -1.0f);
    EXPECT_FALSE(body.IsSleeping());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(rail->position() + Vec3(3, 0, 0), Vec3(-1, 0, 0), hit, 10.0f));
    EXPECT_EQ(&hit.collider->sceneObject(), rail);
    scene.Steps(60);
    EXPECT_NEAR(rail->position().y, 0.12f, 0.01f);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_NE(std::find(log.begin(), log.end(), "enter Gate Rail"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "exit Gate Rail"), log.end());
}

// Landing half over an edge is the library's: the rail tips off instead of resting in the air.
TEST(PhysicsLandingOnBodies, ARailLandingHalfOverAnEdgeTipsOff) {
    SceneObject* rail = nullptr;
    PhysicsScene scene([&] {
        Ground();
        MakeBox("Step", Vec3(0, 0.25f, 0), Vec3(2, 0.5f, 2));
        rail = &DropBox("Rail", Vec3(1.2f, 1.5f, 0), Quat::identity());
    });
    scene.Steps(200);
    // Not left resting flat on the step's top at 0.62 with most of it over the edge.
    EXPECT_FALSE(std::fabs(rail->position().y - 0.62f) < 0.01f && Tilt(*rail) < 1.0f)
        << rail->position().y;
}

// Only what goes down falls freely: a box floating without gravity still goes to sleep, and one
// thrown up comes down and lands.
TEST(PhysicsLandingOnBodies, AFloatingBoxSleepsAndAThrownOneLands) {
    SceneObject* floating = nullptr;
    SceneObject* thrown = nullptr;
    PhysicsScene scene([&] {
        Ground();
        floating = &DropBox("Floating", Vec3(-3, 2, 0), Quat::identity());
        floating->GetComponent<Rigidbody>()->SetUseGravity(false);
        thrown = &DropBox("Thrown", Vec3(3, 0.5f, 0), Quat::identity());
    });
    thrown->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 4, 0));
    scene.Steps(150);
    EXPECT_TRUE(floating->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_NEAR(floating->position().y, 2.0f, 0.01f);
    EXPECT_TRUE(thrown->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_NEAR(thrown->position().y, 0.12f, 0.01f);
}

}  // namespace
