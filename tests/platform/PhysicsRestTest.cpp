// Objects at rest: a pair in which nothing moved keeps its touch without being tested again, and
// whatever moves, arrives, changes layer or is carried by a controller is tested afresh.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestScene.h"

namespace {
using Log = std::vector<std::string>;

// A rail as the game lays them: a trigger on a kinematic body, resting on a ground box.
struct RestFixture : ::testing::Test {
    // Shared by the rail's and the ground's ContactLog. A line reads hook, own object, other
    // object, so one touch can appear from both sides.
    Log log;
    SceneObject* rail = nullptr;
    SceneObject* ground = nullptr;
    // Set, like lid, only by the test that builds them; the pointers belong to the scene built
    // last.
    SceneObject* wall = nullptr;  // far off
    SceneObject* lid = nullptr;   // next to the rail, switched off

    void BuildYard() {
        ground = &MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        ground->AddComponent<ContactLog>().log = &log;
        // The sphere reaches down to 0.2 - 0.6 = -0.4, well into the ground whose top is at 0, so
        // the touch does not hang on a rounding error. Being kinematic keeps it from falling.
        rail = &MakeSphere("Rail", Vec3(0, 0.2f, 0), 0.6f, true);
        rail->AddComponent<Rigidbody>().SetIsKinematic(true);
        rail->AddComponent<ContactLog>().log = &log;
    }
    // How often `hook` reached the rail's object from `other` in `steps` steps.
    int Count(PhysicsScene& scene, int steps, const std::string& hook, const std::string& other) {
        // Drops what was logged before, so the count covers just these steps.
        log.clear();
        scene.Steps(steps);
        // Matches whole lines with the rail as the owner; the ground's own entries for the same
        // touch are not counted.
        return static_cast<int>(std::count(log.begin(), log.end(), hook + " Rail " + other));
    }
};

TEST_F(RestFixture, RestingRailStaysEveryStepLeavesWhenMovedAndComesBack) {
    PhysicsScene scene([this] { BuildYard(); });
    // Uses up the step that logs the enter, so that the next 200 can each be a stay.
    scene.Steps(1);
    EXPECT_EQ(Count(scene, 200, "stay", "Ground"), 200);  // well past any sleep timer
    EXPECT_FALSE(rail->GetComponent<Rigidbody>()->IsSleeping());

    // The sphere's lowest point is now 4.4, clear of the ground. The next step must log the exit,
    // and the 50 after it no stay.
    rail->SetPosition(Vec3(0, 5, 0));
    EXPECT_EQ(Count(scene, 1, "exit", "Ground"), 1);
    EXPECT_EQ(Count(scene, 50, "stay", "Ground"), 0);
    // Another spot on the same ground at the old height, so the overlap is again 0.4 and a new
    // enter is due.
    rail->SetPosition(Vec3(3, 0.2f, 0));
    EXPECT_EQ(Count(scene, 1, "enter", "Ground"), 1);
    EXPECT_EQ(Count(scene, 50, "stay", "Ground"), 50);
}

TEST_F(RestFixture, SettingTheSamePoseAgainKeepsTheTouch) {
    PhysicsScene scene([this] { BuildYard(); });
    scene.Steps(5);
    for (int i = 0; i < 10; ++i) {
        // Both objects are written to, but neither pose differs. The touch has to go on as a stay
        // rather than end and begin again.
        rail->SetPosition(Vec3(0, 0.2f, 0));
        ground->SetPosition(Vec3(0, -0.5f, 0));
        EXPECT_EQ(Count(scene, 1, "stay", "Ground"), 1);
    }
}

// Ways in which something new meets a resting rail; each must enter on the next step.
TEST_F(RestFixture, WhatArrivesAtARestingRailEnters) {
    struct Case {
        const char* what;
        std::function<void(RestFixture&)> arrive;
    };
    // A box at x = 0.8 has its near face at 0.3, inside the rail's radius of 0.6. The wall grown
    // to 12 units around x = 5 reaches back to -1.
    const Case cases[] = {
        {"a static box moved in by code",
         [](RestFixture& f) { f.wall->SetPosition(Vec3(0.8f, 0.5f, 0)); }},
        {"a static box created next to it",
         [](RestFixture&) { MakeBox("Crate", Vec3(0.8f, 0.5f, 0), Vec3::one()); }},
        {"a static box switched on next to it",
         [](RestFixture& f) { f.lid->GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"a static box grown into it",
         [](RestFixture& f) { f.wall->GetComponent<BoxCollider>()->SetSize(Vec3(12, 1, 1)); }},
        {"a controller walking into it",
         [](RestFixture&) {
             SceneObject& walker = SceneObject::Create("Walker");
             walker.SetPosition(Vec3(-2, 0, 0));
             auto& cc = walker.AddComponent<CharacterController>();
             cc.SetCenter(Vec3(0, 1, 0));
             // Asks to go from x = -2 to -0.5, within the rail's reach. The move happens between
             // steps, so the step that follows has to notice it.
             cc.Move(Vec3(1.5f, 0, 0));
         }},
        {"a crate dropped through it",
         [](RestFixture&) {
             // The crate spans y 0.45 to 0.75 and so starts inside the rail, whose top is at 0.8;
             // the enter is due at once, before it has fallen anywhere.
             MakeBox("Crate", Vec3(0, 0.6f, 0), Vec3(0.3f, 0.3f, 0.3f))
                 .AddComponent<Rigidbody>()
                 .SetVelocity(Vec3(0, -1, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // BuildYard sets rail and ground anew for each case, so no pointer from the previous scene
        // is used.
        PhysicsScene scene([this] {
            BuildYard();
            wall = &MakeBox("Wall", Vec3(5, 0.5f, 0), Vec3::one());
            // The lid's underside, 0.9 - 0.1, just meets the rail's top, 0.2 + 0.6, both at 0.8.
            // Raising the lid or shrinking the rail would lose this case.
            lid = &MakeBox("Lid", Vec3(0, 0.9f, 0), Vec3(0.5f, 0.2f, 0.5f));
            lid->GetComponent<BoxCollider>()->SetEnabled(false);
        });
        scene.Steps(100);
        // Makes sure each case starts from a parked rail. Parked is not the same as asleep: a rail
        // resting like this still answers false to IsSleeping.
        EXPECT_EQ(scene.engine.GetService<PhysicsWorld>()->parkedCount(), 1) << "the rail";
        c.arrive(*this);
        log.clear();
        // Two steps, so an enter repeated on the second would raise the count above one.
        scene.Steps(2);
        // Any partner will do, as the line need only begin with "enter Rail ". An enter logged
        // again for the ground would fail the check too.
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind("enter Rail ", 0) == 0; }),
            1);
    }
}

TEST_F(RestFixture, LayerChangeOfARestingRailIsSeen) {
    PhysicsScene scene([this] { BuildYard(); });
    // Changes nothing yet, because the rail and the ground are both on layer 0. The rail's own
    // layer change is what must break the touch, with no move to give it away.
    Physics::IgnoreLayerCollision(0, 9);
    scene.Steps(100);
    rail->SetLayer(9);
    EXPECT_EQ(Count(scene, 1, "exit", "Ground"), 1);
    EXPECT_EQ(Count(scene, 20, "stay", "Ground"), 0);
    rail->SetLayer(0);
    EXPECT_EQ(Count(scene, 1, "enter", "Ground"), 1);
    // Puts the layer pair back as it was. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached.
    Physics::IgnoreLayerCollision(0, 9, false);
}

TEST(PhysicsRest, ControllerCarriesTriggersOnItsObjectAndChildren) {
    Log log;
    SceneObject* walker = nullptr;
    PhysicsScene scene([&] {
        MakeBox("Post", Vec3(5, 1, 0), Vec3::one()).AddComponent<ContactLog>().log = &log;
        MakeBox("Gate", Vec3(0, 1, 0), Vec3(3, 3, 0.5f)).AddComponent<ContactLog>().log = &log;
        walker = &SceneObject::Create("Walker");
        walker->SetPosition(Vec3(-3, 0, 10));
        auto& cc = walker->AddComponent<CharacterController>();
        cc.SetCenter(Vec3(0, 1, 0));
        SceneObject& sensor = MakeSphere("Sensor", Vec3::zero(), 0.5f, true);
        sensor.SetParent(walker, false);
        // Eight units from the walker, so that at the end of the walk, at x = -3, the sensor is at
        // 5, inside the post.
        sensor.SetLocalPosition(Vec3(8, 1, 0));
        sensor.AddComponent<ContactLog>().log = &log;
        // This trigger sits on the walker's own object, so its touches are logged under "Walker",
        // while the child's come under "Sensor".
        auto& own = walker->AddComponent<SphereCollider>();
        own.SetIsTrigger(true);
        own.SetCenter(Vec3(3, 1, 0));
        walker->AddComponent<ContactLog>().log = &log;
    });
    // Clear of everything solid: the capsule ends at x = -3, the own trigger at 0, the sensor at 5.
    walker->GetComponent<CharacterController>()->Move(Vec3(0, 0, -10));
    Collider* found[4];
    // Asked before any step: the move itself must have carried the child's trigger along. The post
    // is solid at the same spot and is found as well, hence the search by name.
    const int n = Physics::OverlapSphereNonAlloc(
        Vec3(5, 1, 0), 0.2f, found, 4, LayerMask::kEverything, QueryTriggerInteraction::Collide);
    bool sensorFound = false;
    for (int i = 0; i < n; ++i)
        sensorFound |= found[i]->sceneObject().name() == "Sensor";
    EXPECT_TRUE(sensorFound);

    log.clear();
    scene.Steps(1);
    auto has = [&](const char* line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(has("enter Post Sensor"));
    EXPECT_TRUE(has("enter Gate Walker"));

    // Standing still inside, the touches go on.
    log.clear();
    // The controller is not moved again, so the touches must last without anything to refresh
    // them.
    scene.Steps(30);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stay Post Sensor"), 30);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stay Gate Walker"), 30);
}

// A body asleep for a while is parked out of the simulation: queries still meet it, and whatever
// reaches it or is done to it brings it back.
TEST(PhysicsRest, ParkedBodyIsMetAndComesBackForWhatReachesIt) {
    struct Yard {
        PhysicsScene* scene;
        Rigidbody* crate;
        SceneObject* ground;
    };
    struct Case {
        const char* what;
        std::function<void(Yard&)> check;
    };
    const Case cases[] = {
        {"a crate dropped onto it lands on it",
         [](Yard& y) {
             SceneObject& top = MakeBox("Top", Vec3(0, 3, 0), Vec3::one());
             top.AddComponent<Rigidbody>();
             // The drop takes about 28 steps, the rest is for settling. The lower crate's top is
             // at 1, so the upper centre ends at 1.5.
             y.scene->Steps(150);
             EXPECT_NEAR(top.position().y, 1.5f, 0.05f);
             EXPECT_NEAR(y.crate->sceneObject().position().y, 0.5f, 0.05f);
         }},
        {"a ray from above hits its top",
         [](Yard& y) {
             RaycastHit hit;
             ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
             EXPECT_EQ(hit.collider, y.crate->GetComponent<BoxCollider>());
             EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
         }},
        {"a walking controller stops at it",
         [](Yard& y) {
             SceneObject& walker = SceneObject::Create("Walker");
             walker.SetPosition(Vec3(-3, 0, 0));
             auto& cc = walker.AddComponent<CharacterController>();
             cc.SetCenter(Vec3(0, 1, 0));
             // Aims for x = 1, beyond the crate, whose near face is at -0.5. The walker's centre
             // should stop one radius short of that, with at most the skin width between them,
             // give or take 0.01.
             cc.Move(Vec3(4, 0, 0));
             EXPECT_LT(walker.position().x, -0.5f - cc.radius() + 0.01f);
             EXPECT_GT(walker.position().x, -0.5f - cc.radius() - cc.skinWidth - 0.01f);
             y.scene->Steps(1);
         }},
        {"an impulse throws it up",
         [](Yard& y) {
             // For a crate of 1 kg this is 5 m/s, which brings it to about 0.94 in five steps.
             y.crate->AddForce(Vec3(0, 5, 0), ForceMode::Impulse);
             y.scene->Steps(5);
             EXPECT_GT(y.crate->sceneObject().position().y, 0.8f);
         }},
        {"lifted by code it falls back",
         [](Yard& y) {
             y.crate->sceneObject().SetPosition(Vec3(0, 3, 0));
             // Ten steps of free fall cover about 0.22, so 2.9 is passed only if the crate starts
             // falling within a few steps of being lifted.
             y.scene->Steps(10);
             EXPECT_LT(y.crate->sceneObject().position().y, 2.9f);
             y.scene->Steps(100);
             EXPECT_NEAR(y.crate->sceneObject().position().y, 0.5f, 0.05f);
         }},
        {"the ground switched off lets it fall",
         [](Yard& y) {
             y.ground->GetComponent<BoxCollider>()->SetEnabled(false);
             y.scene->Steps(30);
             EXPECT_LT(y.crate->sceneObject().position().y, -1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Yard yard{};
        PhysicsScene scene([&] {
            yard.ground = &MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
            yard.crate = &MakeBox("Crate", Vec3(0, 0.6f, 0), Vec3::one()).AddComponent<Rigidbody>();
        });
        // Can only be filled in once the scene exists, after the builder has set the other two.
        yard.scene = &scene;
        scene.Steps(100);
        ASSERT_TRUE(yard.crate->IsSleeping());
        // Sleeping alone is not enough for these cases: the crate must also be parked. The static
        // ground does not add to the count.
        ASSERT_EQ(scene.engine.GetService<PhysicsWorld>()->parkedCount(), 1);
        c.check(yard);
    }
}

TEST(PhysicsRest, RestingBodyOnAKinematicPlatformIsLiftedWhenThePlatformMoves) {
    SceneObject* box = nullptr;
    SceneObject* platform = nullptr;
    PhysicsScene scene([&] {
        platform = &MakeBox("Platform", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
        platform->AddComponent<Rigidbody>().SetIsKinematic(true);
        box = &MakeBox("Box", Vec3(0, 0.5f, 0), Vec3::one());
        box->AddComponent<Rigidbody>();
    });
    scene.Steps(300);
    // Measured rather than taken as 0.5, so that a small error in the resting height does not
    // count against the lift.
    const float restY = box->position().y;
    EXPECT_NEAR(restY, 0.5f, 0.05f);

    // The platform's top goes from 0 to 0.5 in one jump while the box's underside is still near 0.
    // The resting box has to be woken and pushed out upwards, not left inside.
    platform->SetPosition(Vec3(0, 0.0f, 0));  // half a unit up, into the box
    scene.Steps(100);
    EXPECT_NEAR(box->position().y, restY + 0.5f, 0.05f);
}
}  // namespace
