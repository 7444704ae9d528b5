// The movers steered by a finger-input manager, driven by scripted fingers through the provider
// and the manager on their object, as a player's finger drives them.
#include <gtest/gtest.h>

#include <cmath>

#include "FingerRig.h"
#include "playground/CharacterMovementController_DirectFollow.h"
#include "playground/CharacterMovementController_DynamicJoystick.h"
#include "playground/CharacterMovementController_SmoothFollow.h"
#include "playground/PlayerMovementController.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "playground/ClassicInputProvider.h"
#include "playground/ContinuousDynamicJoystickInputManager.h"
#include "playground/DirectFollowInputManager.h"
#include "playground/SmoothFollowInputManager.h"
#include "platform/Physics.h"

namespace {

using vexoEventSystem::EventManager;

// Yaw in degrees, -180..180.
float Yaw(const SceneObject& o) {
    // With x as the first argument, 0 degrees faces along +z and 90 along +x: a forward of (1, 0,
    // 0) gives atan2(1, 0), a quarter turn.
    const Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * MathF::Rad2Deg;
}

// The provider goes on first, so that it is already there when a test adds a manager to the
// object; a manager without one stays idle.
SceneObject& Mover(const char* name) {
    SceneObject& o = SceneObject::Create(name);
    o.AddComponent<ClassicInputProvider>();
    return o;
}

// Gravity is off and rotation is frozen, so the measured positions and yaw come from the
// controller and not from falling or from spin added by the physics.
Rigidbody& Body(SceneObject& o, bool kinematic = false) {
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetFreezeRotation(true);
    rb.SetIsKinematic(kinematic);
    return rb;
}

TEST(FingerMovers, DirectFollowRunsWithTheFingersMotionAndStopsDeadWhenItIsLifted) {
    SceneObject* mover = nullptr;
    Rigidbody* body = nullptr;
    FingerRig rig([&] {
        mover = &Mover("DirectFollow");
        mover->AddComponent<DirectFollowInputManager>().canGetInput = true;
        body = &Body(*mover);
        auto& c = mover->AddComponent<CharacterMovementController_DirectFollow>();
        c.movementSpeed = 1.0f;
        c.rotationSpeed = 10.0f;
    });
    // 5.4 px a frame to the right: 0.01 of the width a frame, 0.6 a second, times 10.
    rig.input().TouchDown(1, {100, 300}).DragTouch(1, {100, 300}, {262, 300}, 30);
    // One frame for the press and 30 for the drag. The direction of 6 times a movement speed of 1
    // gives the velocity. Half a second at 6 covers about 3 units, so the bound of 2 leaves room
    // for the start.
    rig.Run(31);
    EXPECT_NEAR(body->velocity().x, 6.0f, 1e-3f);
    EXPECT_GT(mover->position().x, 2.0f);
    EXPECT_NEAR(mover->position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(Yaw(*mover), 90.0f, 1.0f);  // turned to face the motion

    rig.input().Wait().TouchUp(1, {262, 300});
    rig.Run(3);
    const Vec3 stopped = mover->position();
    // The comparisons are exact on purpose: a body that was merely slowing down would still have
    // some velocity here, or creep during the next 30 frames.
    EXPECT_EQ(body->velocity(), Vec3::zero());
    rig.Run(30);
    EXPECT_EQ(mover->position(), stopped);  // no sliding
}

TEST(FingerMovers, DirectFollowHoldsStillWhileTheFingerRestsOnTheScreen) {
    SceneObject* mover = nullptr;
    FingerRig rig([&] {
        mover = &Mover("DirectFollow");
        mover->AddComponent<DirectFollowInputManager>().canGetInput = true;
        Body(*mover);
        mover->AddComponent<CharacterMovementController_DirectFollow>().movementSpeed = 1.0f;
    });
    rig.input().TouchDown(1, {100, 300}).DragTouch(1, {100, 300}, {200, 300}, 10);
    // The press and the drag take 11 frames, and the other two let the zero direction reach the
    // body. The finger is never lifted, so it is the lack of motion alone that stops the mover.
    rig.Run(13);  // the finger rests from frame 12 on
    const Vec3 rested = mover->position();
    rig.Run(20);
    EXPECT_EQ(mover->position(), rested);
}

TEST(FingerMovers, DynamicJoystickDrivesAtFullSpeedTowardsTheKnobAndTurnsWithIt) {
    SceneObject* mover = nullptr;
    Rigidbody* body = nullptr;
    FingerRig rig([&] {
        mover = &Mover("DynamicJoystick");
        auto& m = mover->AddComponent<ContinuousDynamicJoystickInputManager>();
        m.canGetInput = true;
        m.joystickMaxDistance = 100.0f;
        body = &Body(*mover);
        auto& c = mover->AddComponent<CharacterMovementController_DynamicJoystick>();
        c.movementSpeed = 3.0f;
        c.rotationSpeed = 10.0f;
    });
    // Far to the right, held there for a second.
    rig.input().TouchDown(1, {270, 480}).DragTouch(1, {270, 480}, {470, 480}, 5);
    // The press, 5 frames of drag and 60 frames held. At speed 3 a frame covers 0.05, so moving
    // during the drag as well adds up to 0.25 to the 3 units, which the tolerance of 0.35 below
    // allows for.
    rig.Run(66);
    EXPECT_NEAR(body->velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-3f);
    EXPECT_NEAR(mover->position().x, 3.0f, 0.35f);
    EXPECT_NEAR(Yaw(*mover), 90.0f, 1.0f);

    // A new finger springs a new joystick where it lands; straight up the screen.
    rig.input().Wait().TouchUp(1, {470, 480}).Wait().TouchDown(1, {270, 300});
    rig.input().DragTouch(1, {270, 300}, {270, 600}, 5);
    // The first joystick's centre had trailed to the right of x 270. Had it been kept, the new
    // finger would lie to its left and the body would drift along -x, so the x velocity of 0 shows
    // that the centre was reset.
    rig.Run(68);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(body->velocity().z, 3.0f, 1e-3f);
    EXPECT_NEAR(Yaw(*mover), 0.0f, 1.0f);

    rig.input().Wait().TouchUp(1, {270, 600});
    rig.Run(3);
    EXPECT_EQ(body->velocity(), Vec3::zero());
}

TEST(FingerMovers, SmoothFollowRunsForwardAndIsPushedSidewaysByTheGap) {
    SceneObject* mover = nullptr;
    SmoothFollowInputManager* manager = nullptr;
    FingerRig rig([&] {
        mover = &Mover("SmoothFollow");
        manager = &mover->AddComponent<SmoothFollowInputManager>();
        manager->canGetInput = true;
        Body(*mover, true);
        auto& c = mover->AddComponent<CharacterMovementController_SmoothFollow>();
        c.movementSpeed = 2.0f;
        c.rotationSpeed = 100.0f;
    });
    rig.Run(60);  // one second without a finger: 50 steps forward
    // Each of the 50 steps covers 2 * 0.02 = 0.04, so the tolerance allows for one step more or
    // less.
    EXPECT_NEAR(mover->position().z, 2.0f, 0.05f);
    EXPECT_NEAR(mover->position().x, 0.0f, 1e-5f);

    // A finger sweeping to the right keeps a gap ahead of its chasing point.
    rig.input().TouchDown(1, {100, 300}).DragTouch(1, {100, 300}, {400, 300}, 30);
    rig.Run(31);
    EXPECT_GT(manager->InputDirection().x, 0.0f);
    EXPECT_GT(mover->position().x, 0.2f);
    // The sweep moves 10 px a frame and a third of the gap closes each time, so the gap settles
    // where (g + 10) * 2 / 3 = g, at 20 px. That is 0.037 of a 540 px width, a yaw of about 3.7
    // degrees.
    EXPECT_NEAR(Yaw(*mover), manager->InputDirection().x * 100.0f, 0.5f);
    // The step after the release still runs along the last lean.
    rig.input().Wait().TouchUp(1, {400, 300});
    rig.Run(4);
    const float x = mover->position().x;
    rig.Run(30);
    // Only x is compared, since this mover keeps running forward along z without a finger.
    EXPECT_EQ(mover->position().x, x);  // no gap, no push
    EXPECT_NEAR(Yaw(*mover), 0.0f, 1e-3f);
}

class PlayerMovementTest : public ::testing::Test {
protected:
    PlayerMovementTest()
        : rig([this] {
              mover = &Mover("Runner");
              auto& m = mover->AddComponent<ContinuousDynamicJoystickInputManager>();
              m.canGetInput = true;
              m.joystickMaxDistance = 100.0f;
              controller = &mover->AddComponent<PlayerMovementController>();
              controller->rotationSpeed = 20.0f;
          }) {}
    // A finger far to the right, then held.
    void SteerRight(int frames) {
        // The script ends with the finger still down, so frames that a test runs later go on
        // steering right.
        rig.input().TouchDown(1, {270, 480}).DragTouch(1, {270, 480}, {470, 480}, 5);
        rig.Run(frames);
    }
    // Set while the rig builds its scene, so declared before it.
    SceneObject* mover = nullptr;
    PlayerMovementController* controller = nullptr;
    FingerRig rig;
};

TEST_F(PlayerMovementTest, SteersToTheEdgeOfThePathAndLeansIntoTheSteer) {
    SteerRight(20);
    const float early = mover->localPosition().x;
    EXPECT_GT(early, 0.5f);
    rig.Run(100);
    // The edge of the path is at 3: the runner has to come close to it but never pass it. The yaw
    // settles at the full knob offset of 1 times the rotation speed of 20, and z stays 0 because
    // this controller moves the runner only sideways.
    EXPECT_LE(mover->localPosition().x, 3.0f);
    EXPECT_GT(mover->localPosition().x, 2.95f);
    EXPECT_NEAR(Yaw(*mover), 20.0f, 0.5f);
    EXPECT_EQ(mover->localPosition().z, 0.0f);
}

TEST_F(PlayerMovementTest, InvertedMovementSteersTheOtherWayButLeansAsTheFingerGoes) {
    controller->invertMovement = true;
    SteerRight(120);
    EXPECT_LT(mover->localPosition().x, -2.95f);
    EXPECT_GE(mover->localPosition().x, -3.0f);
    // The yaw is still +20 while x runs to the negative edge, so the inversion applies to the
    // movement alone.
    EXPECT_NEAR(Yaw(*mover), 20.0f, 0.5f);
}

TEST_F(PlayerMovementTest, StopUserInputFreezesItAndStartUserInputGivesItsSpeedBack) {
    EventManager::Get<StopUserInput>()->Execute();
    // The event acts at once, before any frame has run.
    EXPECT_EQ(controller->movementSpeed, 0.0f);
    SteerRight(30);
    EXPECT_EQ(mover->localPosition().x, 0.0f);
    EventManager::Get<StartUserInput>()->Execute();
    EXPECT_EQ(controller->movementSpeed, 10.0f);
    // The finger from SteerRight is still held, so the runner moves again without a new press. At
    // speed 10, 20 frames could cover 3.3 units, well over the bound of 1.
    rig.Run(20);
    EXPECT_GT(mover->localPosition().x, 1.0f);
}

TEST_F(PlayerMovementTest, ADisabledControllerIgnoresTheEvents) {
    controller->SetEnabled(false);
    EventManager::Get<StopUserInput>()->Execute();
    // 10 is the controller's default speed, which no test here sets; a disabled controller must
    // leave it alone when the event fires.
    EXPECT_EQ(controller->movementSpeed, 10.0f);
}

}  // namespace
