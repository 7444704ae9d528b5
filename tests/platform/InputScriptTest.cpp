// Input scripts: what each command gives the game, frame by frame, and clear errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlatformSetup.h"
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
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(InputScript::Parse(c.text, &why)) << c.text;
        // rfind with a start of 0 can match only at the beginning, so this is a prefix test and a
        // message may go on after the expected text.
        EXPECT_EQ(why.rfind(c.error, 0), 0u) << c.text << " gave: " << why;
    }
}

}  // namespace
