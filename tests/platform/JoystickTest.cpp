/*
 * Plays scripted drags into a VirtualJoystick and checks the direction it reports after each
 * frame. The fixture installs the input, builds a scene holding just the stick and runs one idle
 * frame, so the events a test queues begin on the frame after that. Directions are the finger's
 * offset from the origin divided by the radius of 100, which makes a 50 pixel drag read 0.5.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/VirtualJoystick.h"
#include "platform/headless/HeadlessInput.h"

namespace {
void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
}

// A stick of radius 100 with a 0.2 dead zone, fed by scripted input.
class JoystickTest : public ::testing::Test {
protected:
    JoystickTest() : input(InstallHeadlessInput(engine)) {
        engine.SetBuildList(
            {{"Stick", [this] {
                  // The pointer is filled in when the scene is built, so it is null until
                  // LoadScene has run.
                  stick = &SceneObject::Create("Joystick").AddComponent<VirtualJoystick>();
                  stick->radius = 100.0f;
                  stick->deadZone = 0.2f;
              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    Engine engine;
    HeadlessInput& input;
    VirtualJoystick* stick = nullptr;
};
}  // namespace

TEST_F(JoystickTest, DirectionIsTheDragOverTheRadiusWithDeadZoneAndClamp) {
    // With following on, the 250 pixel case would drag the origin along and the next case would no
    // longer be measured from the landing point.
    stick->followFinger = false;
    struct Case {
        Vec2 finger;  // relative to where it landed
        Vec2 direction;
    };
    // Past the dead zone the value isn't rescaled: (30, 40) is 50 long and reads (0.3, 0.4), a
    // length of 0.5. (300, 400) is 500 long and is cut to length 1 with its direction kept, giving
    // (0.6, 0.8).
    const Case cases[] = {
        {{0, 0}, {0, 0}},           {{15, 0}, {0, 0}},  // inside the dead zone
        {{0, -19.9f}, {0, 0}},      {{30, 40}, {0.3f, 0.4f}},
        {{-100, 0}, {-1, 0}},       {{0, 250}, {0, 1}},  // clamped to length 1
        {{300, 400}, {0.6f, 0.8f}},
    };
    const Vec2 landing{500, 300};
    input.TouchDown(1, landing);
    engine.RunFrames(1);
    EXPECT_TRUE(stick->isPressed());
    ExpectNear(stick->origin(), landing);
    for (const Case& c : cases) {
        input.TouchMove(1, landing + c.finger);
        engine.RunFrames(1);
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        ExpectNear(stick->Direction(), c.direction);
        EXPECT_FLOAT_EQ(stick->Horizontal(), stick->Direction().x);
        EXPECT_FLOAT_EQ(stick->Vertical(), stick->Direction().y);
        EXPECT_LE(stick->Direction().magnitude(), 1.0f + 1e-6f);
    }
}

TEST_F(JoystickTest, ReadsZeroFromTheFrameTheFingerLeaves) {
    // The lift itself comes at 90 pixels, yet that frame must read zero and not 0.9.
    input.TouchDown(1, {100, 100}).Wait().TouchMove(1, {100, 180}).Wait().TouchUp(1, {100, 190});
    engine.RunFrames(2);
    ExpectNear(stick->Direction(), {0, 0.8f});
    engine.RunFrames(1);
    EXPECT_FALSE(stick->isPressed());
    EXPECT_EQ(stick->Direction(), Vec2::zero());
    engine.RunFrames(3);
    EXPECT_EQ(stick->Direction(), Vec2::zero());
}

TEST_F(JoystickTest, MouseDragsTheStickWhenNoFingerIsDown) {
    input.PressMouse({10, 10}).Wait().MoveMouse({10, 60}).Wait().ReleaseMouse();
    engine.RunFrames(1);
    EXPECT_TRUE(stick->isPressed());
    EXPECT_EQ(stick->Direction(), Vec2::zero());
    engine.RunFrames(1);
    ExpectNear(stick->Direction(), {0, 0.5f});
    engine.RunFrames(1);
    EXPECT_EQ(stick->Direction(), Vec2::zero());
}

TEST_F(JoystickTest, FollowingOriginTrailsAtTheRadiusSoTurningBackReactsAtOnce) {
    input.TouchDown(1, {0, 0}).Wait().TouchMove(1, {250, 0}).Wait().TouchMove(1, {200, 0});
    engine.RunFrames(2);
    ExpectNear(stick->Direction(), {1, 0});
    // The origin is pulled along to stay one radius behind the finger: 250 - 100 = 150. Moving
    // back to 200 then gives (200 - 150) / 100 = 0.5, where an origin left at 0 would still read
    // 1.
    ExpectNear(stick->origin(), {150, 0});
    ExpectNear(stick->handlePosition(), {250, 0});
    engine.RunFrames(1);  // back 50 pixels: inside the circle, the origin stays
    ExpectNear(stick->origin(), {150, 0});
    ExpectNear(stick->Direction(), {0.5f, 0});
}

TEST_F(JoystickTest, FollowsOnlyTheFingerThatGrabbedIt) {
    // The second finger both lands and lifts while the first is dragging, and neither event may
    // move or release the stick.
    input.TouchDown(1, {0, 0}).Wait().TouchDown(2, {500, 500}).TouchMove(1, {0, 50});
    input.Wait().TouchUp(2, {500, 500}).TouchMove(1, {0, 80});
    engine.RunFrames(2);
    ExpectNear(stick->Direction(), {0, 0.5f});
    engine.RunFrames(1);
    ExpectNear(stick->Direction(), {0, 0.8f});
}

TEST_F(JoystickTest, OneAxisStickIgnoresTheOtherAxis) {
    stick->axis = JoystickAxis::Vertical;
    input.TouchDown(1, {0, 0}).Wait().TouchMove(1, {90, -50});
    engine.RunFrames(2);
    // The drag is about 103 pixels long, so clamping it with x included would give less than 0.5.
    // The ignored axis has to be dropped before the length is limited.
    ExpectNear(stick->Direction(), {0, -0.5f});
}

TEST_F(JoystickTest, FingerLandingOnAUserInterfaceElementDoesNotGrabIt) {
    Input::SetPointerOverUIQuery([](Vec2 p) { return p.x < 100; });
    input.TouchDown(1, {50, 50}).Wait().TouchMove(1, {50, 120});
    engine.RunFrames(2);
    EXPECT_FALSE(stick->isPressed());
    EXPECT_EQ(stick->Direction(), Vec2::zero());
}

TEST_F(JoystickTest, DisablingReleasesItAndStopsItsInput) {
    input.TouchDown(1, {0, 0}).Wait().TouchMove(1, {0, 60}).Wait().TouchMove(1, {0, 90});
    engine.RunFrames(2);
    // The move to 90 is still queued at this point. Direction must drop to zero at once, without
    // waiting for a frame, and stay there when that move arrives.
    stick->SetEnabled(false);
    EXPECT_EQ(stick->Direction(), Vec2::zero());
    engine.RunFrames(1);
    EXPECT_EQ(stick->Direction(), Vec2::zero());
}
