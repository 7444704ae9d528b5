// The movers that need no finger: the constant forward mover, the position follower and the
// keyboard test mover, with the events and keys that switch them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FingerRig.h"
#include "playground/AIManuelMovement.h"
#include "playground/InstantFollowPos.h"
#include "playground/MoveForward.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"

namespace {

using vexoEventSystem::EventManager;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- MoveForward

struct ForwardCase {
    std::string name;
    bool localMove = false;
    bool moveToTransformForward = false;
    float ownYaw = 0.0f;
    float parentYaw = 0.0f;
    bool shift = false;
    bool notAffectedByShift = false;
    Vec3 afterOneSecond;  // world position; the base speed is 2
};

TEST(MoveForward, MovesAlongItsAxisAtItsSpeedAndFourTimesFasterWithShift) {
    const std::vector<ForwardCase> cases = {
        {.name = "world forward, whatever it faces", .ownYaw = 90, .afterOneSecond = {0, 0, 2}},
        {.name = "its own facing",
         .moveToTransformForward = true,
         .ownYaw = 90,
         .afterOneSecond = {2, 0, 0}},
        {.name = "local: the parent's forward axis, whatever it faces",
         .localMove = true,
         .ownYaw = 180,
         .parentYaw = 90,
         .afterOneSecond = {2, 0, 0}},
        {.name = "shift speeds it up", .shift = true, .afterOneSecond = {0, 0, 8}},
        {.name = "unless it ignores shift",
         .shift = true,
         .notAffectedByShift = true,
         .afterOneSecond = {0, 0, 2}},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* mover = nullptr;
        FingerRig rig([&] {
            SceneObject& parent = SceneObject::Create("Road");
            parent.SetLocalEulerAngles({0, c.parentYaw, 0});
            mover = &SceneObject::Create("Mover", &parent);
            mover->SetLocalEulerAngles({0, c.ownYaw, 0});
            auto& m = mover->AddComponent<MoveForward>();
            m.moveSpeed = 2.0f;
            m.canMove = true;
            m.localMove = c.localMove;
            m.moveToTransformForward = c.moveToTransformForward;
            m.notAffectedByShift = c.notAffectedByShift;
        });
        const Vec3 start = mover->position();
        if (c.shift)
            rig.input().KeyDown(KeyCode::LeftShift);
        rig.Run(60);
        ExpectNear(mover->position() - start, c.afterOneSecond, 2e-3f);
    }
}

class MoveForwardTest : public ::testing::Test {
protected:
    MoveForwardTest()
        : rig([this] {
              mover = &SceneObject::Create("Mover");
              forward = &mover->AddComponent<MoveForward>();
              forward->moveSpeed = 2.0f;
          }) {}
    float z() const { return mover->position().z; }
    // Set while the rig builds its scene, so declared before it.
    SceneObject* mover = nullptr;
    MoveForward* forward = nullptr;
    FingerRig rig;
};

TEST_F(MoveForwardTest, TwoSlowDownsOfTwoSecondsRunItAtEightTenthsForFourSeconds) {
    forward->canMove = true;
    EventManager::Get<SlowTheGameDown>()->Execute(2.0f);
    EventManager::Get<SlowTheGameDown>()->Execute(2.0f);
    rig.Run(60);
    EXPECT_FLOAT_EQ(forward->moveSpeed, 1.6f);
    rig.Run(3 * 60 - 1);
    EXPECT_FLOAT_EQ(forward->moveSpeed, 1.6f);
    EXPECT_NEAR(z(), 1.6f * 4.0f, 0.05f);
    rig.Run(61);
    EXPECT_FLOAT_EQ(forward->moveSpeed, 2.0f);
    EXPECT_EQ(forward->gameSlowDownDurationLeft, 0.0f);
    EXPECT_NEAR(z(), 1.6f * 4.0f + 2.0f, 0.05f);
}

TEST_F(MoveForwardTest, TheGamesEventsStartAndStopIt) {
    struct Switch {
        std::function<void()> raise;
        bool moves;
    };
    const Switch switches[] = {
        {[] { EventManager::Get<StartGame>()->Execute(); }, true},
        {[] { EventManager::Get<PauseGame>()->Execute(); }, false},
        {[] { EventManager::Get<StartForwardMovement>()->Execute(); }, true},
        {[] { EventManager::Get<StopForwardMovement>()->Execute(); }, false},
    };
    rig.Run(30);
    EXPECT_EQ(z(), 0.0f);  // it starts standing
    for (const Switch& s : switches) {
        s.raise();
        const float before = z();
        rig.Run(30);
        EXPECT_EQ(z() > before, s.moves);
    }
}

TEST_F(MoveForwardTest, IgnoringShiftAlsoIgnoresTheEventsButNotTheDirectSwitches) {
    forward->SetEnabled(false);
    forward->notAffectedByShift = true;
    forward->SetEnabled(true);
    EventManager::Get<StartGame>()->Execute();
    EventManager::Get<StartForwardMovement>()->Execute();
    EventManager::Get<SlowTheGameDown>()->Execute(5.0f);
    rig.Run(30);
    EXPECT_EQ(z(), 0.0f);
    EXPECT_EQ(forward->gameSlowDownDurationLeft, 0.0f);
    forward->GameStarted();
    rig.Run(30);
    EXPECT_NEAR(z(), 1.0f, 0.01f);
    forward->ToggleCanMove();
    rig.Run(30);
    EXPECT_NEAR(z(), 1.0f, 0.01f);
    forward->SetSpeed(6.0f);
    forward->ToggleCanMove();
    rig.Run(30);
    EXPECT_NEAR(z(), 4.0f, 0.02f);
}

// --- InstantFollowPos

class FollowTest : public ::testing::Test {
protected:
    explicit FollowTest(bool autoSetOffset = false)
        : rig([this, autoSetOffset] {
              target = &SceneObject::Create("Target");
              SceneObject& o = SceneObject::Create("Follower");
              o.SetPosition({1, 2, -3});
              follower = &o.AddComponent<InstantFollowPos>();
              follower->target = target;
              follower->follow = true;
              follower->autoSetOffset = autoSetOffset;
              follower->offset = {0, 5, -4};
              follower->smoothTime = 0.05f;
              follower->levelEndOffset = {0, 2, 6};
              follower->levelEndRotation = {20, 180, 0};
              follower->rotationDuration = 0.5f;
          }) {}
    Vec3 at() const { return follower->sceneObject().position(); }
    // Set while the rig builds its scene, so declared before it.
    SceneObject* target = nullptr;
    InstantFollowPos* follower = nullptr;
    FingerRig rig;
};

TEST_F(FollowTest, FollowsTheTargetExactlyAtItsOffset) {
    rig.Run(2);
    ExpectNear(at(), {0, 5, -4});
    target->SetPosition({10, 0, 20});
    rig.Run(2);
    ExpectNear(at(), {10, 5, 16});
    follower->follow = false;
    target->SetPosition({0, 0, 0});
    rig.Run(2);
    ExpectNear(at(), {10, 5, 16});
}

TEST_F(FollowTest, SmoothedFollowingClosesTheSameShareOfTheGapEachStep) {
    rig.RunPhysicsSteps(1);
    follower->followWithSmoothDamp = true;
    target->SetPosition({10, 0, 0});
    // One smoothing step from rest over 0.02 s with a smoothing time of 0.05 s.
    const float k = 2.0f / 0.05f * 0.02f;
    const float share = 1.0f - (1.0f + k) / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
    rig.RunPhysicsSteps(1);
    EXPECT_NEAR(at().x, 10.0f * share, 1e-4f);
    rig.RunPhysicsSteps(1);
    EXPECT_NEAR(at().x, 10.0f * (1.0f - (1.0f - share) * (1.0f - share)), 1e-4f);
    rig.Run(300);
    ExpectNear(at(), {10, 5, -4}, 0.01f);
}

TEST_F(FollowTest, TheHeightSlidesDownToZeroButNeverUpwards) {
    follower->offsetYTarget = 8.0f;
    follower->startLerpingOffset = true;  // offset.y 5 is already below its target
    rig.Run(30);
    EXPECT_EQ(follower->offset.y, 5.0f);
    follower->ChangeOffsetToSlideCharactersDownward();
    rig.RunPhysicsSteps(1);  // a step of 0.02 s closes a fifth of the gap
    EXPECT_NEAR(follower->offset.y, 4.0f, 1e-4f);
    rig.RunPhysicsSteps(1);
    EXPECT_NEAR(follower->offset.y, 3.2f, 1e-4f);
    rig.Run(120);
    EXPECT_NEAR(follower->offset.y, 0.0f, 1e-3f);
    ExpectNear(at(), {0, 0, -4}, 1e-2f);
}

TEST_F(FollowTest, TheLevelEndTransitionSwitchesOffsetAndSmoothingAndTurns) {
    rig.Run(2);
    follower->LevelEndTransition();
    EXPECT_TRUE(follower->followWithSmoothDamp);
    EXPECT_EQ(follower->offset, Vec3(0, 2, 6));
    rig.Run(300);
    ExpectNear(at(), {0, 2, 6}, 0.01f);
    ExpectNear(follower->sceneObject().localEulerAngles(), {20, 180, 0}, 0.01f);
}

class AutoOffsetFollowTest : public FollowTest {
protected:
    AutoOffsetFollowTest() : FollowTest(true) {}
};

TEST_F(AutoOffsetFollowTest, TakesItsOffsetFromTheSceneLayout) {
    EXPECT_EQ(follower->offset, Vec3(1, 2, -3));
    target->SetPosition({5, 0, 0});
    rig.Run(2);
    ExpectNear(at(), {6, 2, -3});
}

// --- AIManuelMovement

struct KeyCase {
    std::string name;
    bool useWasd;
    std::vector<KeyCode> keys;
    Vec3 afterOneSecond;  // at 3 units a second
    float yaw;            // local Euler y, 0..360
};

TEST(AIManuelMovement, HeldKeysMoveAlongWorldAxesAndTheLastOneSetsTheFacing) {
    const std::vector<KeyCase> cases = {
        {"up arrow", false, {KeyCode::UpArrow}, {0, 0, 3}, 0},
        {"down arrow", false, {KeyCode::DownArrow}, {0, 0, -3}, 180},
        {"left arrow", false, {KeyCode::LeftArrow}, {-3, 0, 0}, 270},
        {"up and right: both moves, facing right",
         false,
         {KeyCode::RightArrow, KeyCode::UpArrow},
         {3, 0, 3},
         90},
        {"up and down cancel, facing back",
         false,
         {KeyCode::UpArrow, KeyCode::DownArrow},
         {0, 0, 0},
         180},
        {"W A S D instead", true, {KeyCode::W, KeyCode::A}, {-3, 0, 3}, 270},
        {"arrows do nothing with W A S D", true, {KeyCode::UpArrow}, {0, 0, 0}, 0},
        {"W A S D do nothing with arrows", false, {KeyCode::D}, {0, 0, 0}, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* mover = nullptr;
        FingerRig rig([&] {
            mover = &SceneObject::Create("Tester");
            auto& m = mover->AddComponent<AIManuelMovement>();
            m._speedMultiplier = 3.0f;
            m.useWasd = c.useWasd;
        });
        for (KeyCode k : c.keys)
            rig.input().KeyDown(k);
        rig.Run(60);
        ExpectNear(mover->position(), c.afterOneSecond, 0.06f);
        EXPECT_NEAR(mover->localEulerAngles().y, c.yaw, 1e-3f);
    }
}

}  // namespace
