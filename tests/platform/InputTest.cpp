/*
 * Queues raw touch, mouse and key events on a headless input source, steps the engine and checks
 * what the static Input calls report on each frame. Wait() in a queued chain moves the events
 * after it to a later frame, so a chain reads as a timeline that RunFrames then plays back. The
 * fixture owns the engine and keeps a reference to the input installed in it. The last two tests
 * need no fixture: one reads Input with no input installed, the other checks key names.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/headless/HeadlessInput.h"

namespace {
class InputTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so engine has to stay above input:
    // installing the input needs a finished engine.
    InputTest() : input(InstallHeadlessInput(engine)) {
        engine.SetBuildList({{"Empty", [] {}}});
        engine.LoadScene(0);
    }
    Engine engine;
    HeadlessInput& input;
};
}  // namespace

TEST_F(InputTest, TouchGoesThroughItsPhasesFrameByFrame) {
    // The two Waits in a row leave a frame with no event for the finger, which is what turns its
    // phase to Stationary.
    input.TouchDown(7, {10, 10})
        .Wait()
        .TouchMove(7, {15, 12})
        .Wait()  // held still
        .Wait()
        .TouchUp(7, {20, 12});
    struct Expect {
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    // The delta is the move since the frame before: (15, 12) - (10, 10) = (5, 2). The lift carries
    // a position too, so the Ended frame still has a delta of (5, 0).
    const Expect frames[] = {
        {TouchPhase::Began, {10, 10}, {0, 0}},
        {TouchPhase::Moved, {15, 12}, {5, 2}},
        {TouchPhase::Stationary, {15, 12}, {0, 0}},
        {TouchPhase::Ended, {20, 12}, {5, 0}},
    };
    for (const Expect& e : frames) {
        engine.RunFrames(1);
        ASSERT_EQ(Input::touchCount(), 1) << "frame " << Time::frameCount();
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.phase, e.phase) << "frame " << Time::frameCount();
        EXPECT_EQ(t.position, e.position);
        EXPECT_EQ(t.deltaPosition, e.delta);
        // The game sees a small id handed out from 0, not the 7 the device used.
        EXPECT_EQ(t.fingerId, 0);
    }
    engine.RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    // An Ended touch stays for its one frame and is then dropped. Asking for an index past the end
    // gives a touch with fingerId -1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
}

TEST_F(InputTest, TapInsideOneFrameIsSeenAsBeganThenEnded) {
    // With no Wait between them, both events arrive in one frame. The end is held back to the next
    // frame, or the game would never see the touch begin.
    input.TouchDown(1, {5, 5}).TouchUp(1, {6, 5});
    // Wait(2) starts the second touch on frame 3, after the held-back end of the first on frame 2.
    // Its cancel is delayed in the same way, to frame 4.
    input.Wait(2).TouchDown(2, {1, 1}).TouchCancel(2);
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Ended};
    for (TouchPhase p : phases) {
        engine.RunFrames(1);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, p);
    }
    engine.RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    engine.RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    engine.RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersKeepTheirIdsAndTheLowestFreeIdIsReused) {
    input.TouchDown(100, {1, 1}).TouchDown(200, {2, 2});
    // The timeline is: both fingers down on frame 1, finger 100 up on frame 2, gone on frame 3,
    // and finger 300 down on frame 4.
    input.Wait().TouchUp(100, {1, 1});
    input.Wait().Wait().TouchDown(300, {3, 3});
    engine.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    engine.RunFrames(2);  // the first finger ended, then left
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    engine.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // The newcomer takes the free id 0 but sits at index 1, behind the older finger. An index is
    // therefore not an id, and code that follows a finger must compare fingerId.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(3, 3));
}

TEST_F(InputTest, MouseButtonWentDownIsHeldAndWentUp) {
    input.PressMouse({40, 50}).Wait().MoveMouse({45, 50}).Wait().ReleaseMouse();
    input.Wait().PressMouse({1, 2}).ReleaseMouse();  // a click inside one frame
    struct Expect {
        bool down, held, up;
        Vec3 position;
    };
    // In the fourth row the click inside one frame shows down and up together with held false.
    // Unlike a touch, a mouse release isn't put off to the next frame.
    const Expect frames[] = {
        {true, true, false, {40, 50, 0}},  {false, true, false, {45, 50, 0}},
        {false, false, true, {45, 50, 0}}, {true, false, true, {1, 2, 0}},
        {false, false, false, {1, 2, 0}},
    };
    for (const Expect& e : frames) {
        engine.RunFrames(1);
        SCOPED_TRACE(Time::frameCount());
        EXPECT_EQ(Input::GetMouseButtonDown(0), e.down);
        EXPECT_EQ(Input::GetMouseButton(0), e.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), e.up);
        EXPECT_EQ(Input::mousePosition(), e.position);
        EXPECT_FALSE(Input::GetMouseButton(1));
    }
    EXPECT_FALSE(Input::GetMouseButton(3));  // no such button
}

TEST_F(InputTest, KeysWentDownAreHeldAndWentUp) {
    input.KeyDown(KeyCode::A).Wait().KeyDown(KeyCode::UpArrow).Wait().KeyUp(KeyCode::A);
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    engine.RunFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    // A went down a frame earlier and is only held by now, so each key keeps its own down, held
    // and up state.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::UpArrow));
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::UpArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputTest, LosingFocusCancelsFingersAndReleasesEverything) {
    input.TouchDown(1, {5, 5}).PressMouse({5, 5}).KeyDown(KeyCode::Space);
    // No release events are queued. The cancel and the ups on frame 2 come from the loss of focus
    // alone.
    input.Wait().LoseFocus();
    engine.RunFrames(2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, PointerOverUIAsksTheInstalledQueryAtThePointer) {
    // Each pointer is tested at its own position: the fingers at y 950 and 100 give true and
    // false, and the mouse at 901 gives true.
    Input::SetPointerOverUIQuery([](Vec2 p) { return p.y > 900; });
    input.TouchDown(1, {10, 950}).TouchDown(2, {10, 100}).MoveMouse({0, 901});
    engine.RunFrames(1);
    EXPECT_TRUE(Input::IsPointerOverUIElement(Input::GetTouch(0).fingerId));
    EXPECT_FALSE(Input::IsPointerOverUIElement(Input::GetTouch(1).fingerId));
    EXPECT_FALSE(Input::IsPointerOverUIElement(5));  // no such finger
    EXPECT_TRUE(Input::IsPointerOverUIElement());    // the mouse
}

TEST(InputWithoutService, ReadsAsNothing) {
    Engine engine;
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::IsPointerOverUIElement());
}

TEST(KeyCodeNames, RoundTripAndUnknownIsNone) {
    // Walking the integers relies on the key codes running without gaps up to Count. Two keys
    // sharing a name would fail here, since a name can lead back to only one of them.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
    }
    EXPECT_EQ(KeyCodeName(KeyCode::UpArrow), "UpArrow");
    EXPECT_EQ(KeyCodeFromName("Alpha7"), KeyCode::Alpha7);
    EXPECT_EQ(KeyCodeFromName("Jump"), KeyCode::None);
}
