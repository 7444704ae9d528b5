// Input scripts: what each command gives the game, frame by frame, and clear errors.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlatformSetup.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualJoystick.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"

namespace {

// One snapshot of Input taken after a frame has been stepped. The phase and position come from
// touch 0, so they describe a finger only when touches is above zero.
struct Frame {
    int touches;
    TouchPhase phase;
    Vec2 position;
    bool keyDown;
    bool mouseDown;
};

// Runs the script for `frames` frames and notes what Input shows on each.
std::vector<Frame> Play(const std::string& text, int frames, double frameTime = 1.0 / 60.0) {
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    std::string why;
    auto script = InputScript::Parse(text, &why);
    EXPECT_TRUE(script) << why;
    // The script has to be fed before the first Step, or its early frames would be missed. Script
    // positions are fractions of the 1000 by 2000 screen given here, so 0.25 0.5 lands at (250,
    // 1000).
    script->Feed(platform.input, frameTime, {1000, 2000});
    std::vector<Frame> seen;
    for (int i = 0; i < frames; ++i) {
        // Script frames count from 1 and the vector from 0, so what the script does on frame n
        // shows up in seen[n - 1].
        engine.Step(frameTime);
        const Touch t = Input::GetTouch(0);
        seen.push_back({Input::touchCount(), t.phase, t.position, Input::GetKeyDown(KeyCode::W),
                        Input::GetMouseButtonDown(0)});
    }
    return seen;
}

TEST(InputScript, ATapIsAFingerDownOnItsFrameAndUpOnTheNext) {
    const auto frames = Play("3 tap 0.25 0.5\n", 5);
    EXPECT_EQ(frames[1].touches, 0);
    EXPECT_EQ(frames[2].phase, TouchPhase::Began);
    EXPECT_EQ(frames[2].position, Vec2(250, 1000));
    EXPECT_EQ(frames[3].phase, TouchPhase::Ended);
    EXPECT_EQ(frames[4].touches, 0);
}

TEST(InputScript, SecondsCountOnTheFrameClockAndADragMovesInAStraightLine) {
    // 0.1 s at 20 frames a second is frame 2; the drag lasts 4 frames, then lifts.
    const auto frames = Play("0.1s drag 0 0 0.4 0.8 4\n", 8, 0.05);
    // Each of the 4 drag frames covers a quarter of the way: 0.4 * 1000 / 4 = 100 and 0.8 * 2000 /
    // 4 = 400.
    EXPECT_EQ(frames[1].phase, TouchPhase::Began);
    EXPECT_EQ(frames[2].phase, TouchPhase::Moved);
    EXPECT_EQ(frames[2].position, Vec2(100, 400));
    EXPECT_EQ(frames[5].position, Vec2(400, 1600));
    EXPECT_EQ(frames[6].phase, TouchPhase::Ended);
}

TEST(InputScript, KeysClicksAndCommandsOutOfOrder) {
    // The later command is listed first, so this passes only if commands run by their time and not
    // by their place in the text.
    const auto frames = Play("4 click 0.5 0.5\n2 key W   # comment\n\n", 5);
    EXPECT_TRUE(frames[1].keyDown);
    EXPECT_FALSE(frames[2].keyDown);
    EXPECT_TRUE(frames[3].mouseDown);
}

TEST(InputScript, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"tap 0.5 0.5", "line 1: \"tap\" is not a time"},
        {"\n0 tap 0.5 0.5", "line 2: \"0\" is not a time"},
        {"1 wave", "line 1: unknown command \"wave\""},
        {"1 tap 0.5", "line 1: tap takes a position"},
        {"1 tap 0.5 -0.1", "line 1: positions are screen fractions"},
        {"1 drag 0 0 1 1 soon", "line 1: \"soon\" is not a duration"},
        {"1 key Hyper", "line 1: unknown key \"Hyper\""},
        {"1.5 tap 0 0", "line 1: \"1.5\" is not a time"},
        {"# far\n100000001 tap 0.5 0.5",
         "line 2: \"100000001\" is too late: a time is at most 100000000 frames or 1000000s"},
        {"100000000s tap 0.5 0.5", "line 1: \"100000000s\" is too late"},
        {"1 drag 0 0 1 1 2147483647",
         "line 1: \"2147483647\" is too long: a duration is at most 100000000 frames"},
        {"1 drag 0 0 1 1 1000000.5s", "line 1: \"1000000.5s\" is too long"},
        {"1e400 tap 0 0", "line 1: \"1e400\" is not a time"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(InputScript::Parse(c.text, &why)) << c.text;
        EXPECT_EQ(why.rfind(c.error, 0), 0u) << c.text << " gave: " << why;
    }
}

// A script at the limits costs what it says, not the frames in between: a tap a million frames
// ahead and a drag of a million frames are a handful of queued events.
TEST(InputScript, FarTimesAndLongDragsQueueTheirEventsNotTheirFrames) {
    std::string why;
    const auto script = InputScript::Parse(
        "1000000 tap 0.5 0.5\n2 drag 0 0 1 1 1000000\n100000000 key W\n1000000s key A\n", &why);
    ASSERT_TRUE(script) << why;
    EXPECT_EQ(script->LastFrame(0.0001), 10'000'000'001);
    HeadlessInput input;
    const AllocationCount before = AllocationCounter::Snapshot();
    script->Feed(input, 1.0 / 60.0, {1000, 2000});
    EXPECT_LT(AllocationCounter::Snapshot().allocations - before.allocations, 20u);
    // Two for the tap, three for the drag, two for A and one for W, whose release would come
    // after the last frame a script reaches.
    EXPECT_EQ(input.queuedEvents(), 8u);
    // Cut at the run's last frame, what lies after it is not queued at all.
    HeadlessInput shortRun;
    script->Feed(shortRun, 1.0 / 60.0, {1000, 2000}, 600);
    EXPECT_EQ(shortRun.queuedEvents(), 2u);  // the drag's press and its moves
}

// Commands that overlap a drag happen on their own frames while it moves on.
TEST(InputScript, ADragMovesOnEveryFrameWhileOtherCommandsComeAndGo) {
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    std::string why;
    const auto script = InputScript::Parse("1 drag 0 0 0.8 0 8\n4 tap 0.5 0.5\n6 key W\n", &why);
    ASSERT_TRUE(script) << why;
    script->Feed(platform.input, 1.0 / 60.0, {1000, 2000});
    for (int frame = 1; frame <= 10; ++frame) {
        engine.Step(1.0 / 60.0);
        SCOPED_TRACE(frame);
        ASSERT_GE(Input::touchCount(), 1);
        const Touch drag = Input::GetTouch(0);
        EXPECT_FLOAT_EQ(drag.position.x, 100.0f * static_cast<float>(std::min(frame - 1, 8)));
        EXPECT_EQ(drag.phase, frame == 1   ? TouchPhase::Began
                              : frame < 10 ? TouchPhase::Moved
                                           : TouchPhase::Ended);
        EXPECT_EQ(Input::touchCount(), frame == 4 || frame == 5 ? 2 : 1);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::W), frame == 6);
    }
}

// A scripted arrow key moves the joystick as the window's does: a pretend finger lands at the
// home point, is pushed one radius the next frame, and lifts with the key.
TEST(InputScript, ArrowKeysPushTheJoystickLikeAFinger) {
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    VirtualJoystick* stick = nullptr;
    engine.SetBuildList({{"Stick", [&] {
                              stick = &SceneObject::Create("Stick").AddComponent<VirtualJoystick>();
                              stick->radius = 80;
                          }}});
    engine.LoadScene(0);
    engine.Step(1.0 / 60.0);
    std::string why;
    const auto script = InputScript::Parse(
        "1 keydown RightArrow\n3 keydown UpArrow\n5 keyup RightArrow\n5 keyup UpArrow\n", &why);
    ASSERT_TRUE(script) << why;
    script->Feed(platform.input, 1.0 / 60.0, {540, 960});
    const float d = 0.70710678f;
    struct Expect {
        int touches;
        Vec2 direction;
    };
    const Expect frames[] = {{1, {0, 0}}, {1, {1, 0}}, {1, {d, d}},
                             {1, {d, d}}, {1, {0, 0}}, {0, {0, 0}}};
    for (const Expect& e : frames) {
        engine.Step(1.0 / 60.0);
        SCOPED_TRACE(Time::frameCount());
        ASSERT_EQ(Input::touchCount(), e.touches);
        EXPECT_NEAR(stick->Direction().x, e.direction.x, 1e-4f);
        EXPECT_NEAR(stick->Direction().y, e.direction.y, 1e-4f);
    }
}

// Replaying a script, and a driver adding a finger as it goes, take nothing from the heap once
// the queue has grown to its peak.
TEST(InputScript, ReplayingAndDrivingAllocateNothingPerFrame) {
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    engine.SetBuildList(
        {{"Stick", [] { SceneObject::Create("Stick").AddComponent<VirtualJoystick>(); }}});
    engine.LoadScene(0);
    std::string text;
    for (int i = 0; i < 50; ++i) {
        const std::string at = std::to_string(20 + i * 12);
        text += at + " tap 0.2 0.2\n" + at + " drag 0.1 0.1 0.9 0.9 30\n" + at +
                " keydown LeftArrow\n" + std::to_string(26 + i * 12) + " keyup LeftArrow\n";
    }
    std::string why;
    const auto script = InputScript::Parse(text, &why);
    ASSERT_TRUE(script) << why;
    script->Feed(platform.input, 1.0 / 60.0, {540, 960});
    engine.RunFrames(30);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (int frame = 0; frame < 600; ++frame) {
        // As the autoplayer does: the next frame's finger, queued from the input phase on.
        platform.input.AtNextFrame().TouchMove(1000, {frame * 0.5f, 100});
        engine.Step(1.0 / 60.0);
    }
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
}

}  // namespace
