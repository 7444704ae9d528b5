// Replays in process: what a recorder writes plays back frame for frame as the game saw it, a
// damaged file is refused at its line, the ring keeps the last scenes, a crash leaves its file,
// and a steady recorded frame allocates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "TempDir.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlatformSetup.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualJoystick.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/replay/CrashReplay.h"
#include "platform/replay/Replay.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/ui/Screen.h"

namespace {

// What the game can read of one frame's input.
struct Seen {
    std::vector<Touch> touches;
    Vec3 mouse;
    // The first index is the mouse button, 0 to 2. The second is down, held, up, in the order
    // Look() fills them; space uses the same order.
    bool buttons[3][3];
    bool space[3];
    // Only the held state is kept, so a press and release of the arrow show up as the frames where
    // this turns true and false.
    bool arrow;
    // Touches are compared index by index, so the same fingers listed in another order count as a
    // difference.
    bool operator==(const Seen& o) const {
        // The sizes must match before the loop, which indexes both lists with this one's count.
        if (touches.size() != o.touches.size() || !(mouse == o.mouse) || arrow != o.arrow)
            return false;
        for (size_t i = 0; i < touches.size(); ++i) {
            const Touch& a = touches[i];
            const Touch& b = o.touches[i];
            if (a.fingerId != b.fingerId || !(a.position == b.position) ||
                !(a.deltaPosition == b.deltaPosition) || a.phase != b.phase)
                return false;
        }
        for (int b = 0; b < 3; ++b) {
            for (int k = 0; k < 3; ++k) {
                if (buttons[b][k] != o.buttons[b][k])
                    return false;
            }
        }
        return space[0] == o.space[0] && space[1] == o.space[1] && space[2] == o.space[2];
    }
};

// Reads the static Input state as it stands, so it has to be called after a Step and before the
// next one.
Seen Look() {
    Seen s{};
    for (int i = 0; i < Input::touchCount(); ++i)
        s.touches.push_back(Input::GetTouch(i));
    s.mouse = Input::mousePosition();
    for (int b = 0; b < 3; ++b) {
        s.buttons[b][0] = Input::GetMouseButtonDown(b);
        s.buttons[b][1] = Input::GetMouseButton(b);
        s.buttons[b][2] = Input::GetMouseButtonUp(b);
    }
    s.space[0] = Input::GetKeyDown(KeyCode::Space);
    s.space[1] = Input::GetKey(KeyCode::Space);
    s.space[2] = Input::GetKeyUp(KeyCode::Space);
    s.arrow = Input::GetKey(KeyCode::RightArrow);
    return s;
}

// An engine with the headless platform and a joystick, at its first frame.
struct Rig {
    // Members are built in this order: the platform's initialiser needs a finished engine. They
    // are destroyed in reverse, so the platform goes before the engine.
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    Rig() {
        // The build list comes first because LoadScene(0) takes an index into it.
        engine.SetBuildList(
            {{"Stick", [] { SceneObject::Create("Stick").AddComponent<VirtualJoystick>(); }}});
        engine.LoadScene(0);
    }
};

Replay::Header TestHeader() {
    Replay::Header h;
    h.version = "0.1.0";
    h.recordedBy = "sim";
    h.startName = "Stick";
    // Taken at the moment of the call. The tests call TestHeader() after building their Rig, so it
    // is the screen that rig runs with.
    h.screen = Replay::ScreenState::Current();
    // The file is made of lines, so a raw newline in a value would split its prefs line, and a
    // bare quote would end the value early. The round trip has to bring this string back
    // unchanged.
    h.prefs = {{"save", "a \"quoted\" value\nwith # and \\ in it"}};
    return h;
}

// A busy input: fingers landing and lifting together, a drag on whole and on odd pixels, moves
// with frames between them, several moves of one pointer in a frame, the mouse and its buttons,
// keys (an arrow among them) and a lost focus.
void Busy(HeadlessInput& in) {
    in.TouchDown(5, {100, 100}).MoveMouse({10, 20});
    // Finger 5 moves twice with no Wait between, so both moves belong to one frame.
    in.Wait().TouchMove(5, {101, 103}).TouchMove(5, {102.5f, 104.25f}).TouchDown(6, {300, 300});
    in.Wait().TouchMove(5, {103.1f, 105.7f}).PressMouse({11, 21});
    // One third has no exact binary or short decimal form, and 1e-7 is lost in a fixed few
    // decimals. Both catch a writer that rounds coordinates.
    in.Wait().TouchMove(5, {1.0f / 3.0f, 1e-7f}).KeyDown(KeyCode::Space);
    in.Wait(3).TouchMove(5, {7, 7}).TouchUp(6, {301, 302});
    in.Wait().DragTouch(5, {7, 7}, {400.123f, 7}, 12).KeyUp(KeyCode::Space).ReleaseMouse();
    in.Wait().KeyDown(KeyCode::RightArrow).MouseButton(1, true).MoveMouse({12, 22});
    in.Wait().TouchMove(5, {20, 20});
    in.Wait(3).TouchMove(5, {23, 21}).KeyUp(KeyCode::RightArrow).TouchCancel(5);
    // Down and up without a Wait: a whole touch inside one frame.
    in.Wait().TouchDown(9, {50, 60}).TouchUp(9, {50, 61});
    // Finger 10 and mouse button 1 have not been let go at this point, so the focus is lost while
    // something is still held.
    in.Wait(2).TouchDown(10, {5, 5}).Wait().LoseFocus();
}

// Shared by the recording and both playbacks, so each frame played back has an entry in the
// recorded list.
constexpr int kFrames = 40;

// Records Busy() in one rig, turns the recording into text, then feeds the parsed text to new rigs
// and compares Look() after each step with what the recording rig saw.
TEST(Replay, WhatIsRecordedPlaysBackAsTheGameSawItFrameByFrame) {
    std::vector<Seen> recorded;
    std::string text;
    {
        // This rig ends with the block, before a playback rig exists. Input is read through static
        // calls, so two live engines would be hard to tell apart.
        Rig rig;
        auto& recorder = rig.engine.AddService<ReplayRecorder>(TestHeader());
        recorder.Attach(*rig.engine.GetService<InputService>());
        Busy(rig.platform.input);
        for (int f = 0; f < kFrames; ++f) {
            // BeginFrame precedes the Step it describes. The loop counts from 0 and the replay
            // from 1, so f == 7 is found below as frame 8 with 3 ticks.
            recorder.BeginFrame(f == 7 ? 3 : 1);
            rig.engine.Step(1.0 / 60.0);
            recorded.push_back(Look());
        }
        // The recorder is a service of the rig's engine, so its text has to be copied out before
        // the block ends.
        text = recorder.Text();
    }
    std::string why;
    const std::optional<Replay> replay = Replay::Parse(text, &why);
    ASSERT_TRUE(replay) << why << "\n" << text;
    EXPECT_EQ(replay->frames(), kFrames);
    // Frames of a single tick leave no entry; 39 of the 40 frames are like that, and just the one
    // with 3 ticks is listed.
    ASSERT_EQ(replay->ticks().size(), 1u);
    EXPECT_EQ(replay->ticks()[0].frame, 8);
    EXPECT_EQ(replay->ticks()[0].ticks, 3);
    EXPECT_EQ(replay->header().prefs, TestHeader().prefs);
    // The replay's inputs, and the same file read as an input script, give the same frames.
    const std::optional<InputScript> script = InputScript::Parse(text, &why);
    ASSERT_TRUE(script) << why;
    for (const InputScript* inputs : {&replay->inputs(), &*script}) {
        // A new rig for each source, so a key or finger left down by the first playback cannot
        // leak into the second.
        Rig rig;
        // The whole run is queued before the first step. The frame time given here equals the one
        // stepped below and the one used while recording.
        inputs->Feed(rig.platform.input, 1.0 / 60.0, {540, 960}, replay->frames());
        for (int f = 0; f < kFrames; ++f) {
            rig.engine.Step(1.0 / 60.0);
            EXPECT_TRUE(Look() == recorded[static_cast<size_t>(f)]) << "frame " << f + 1 << "\n"
                                                                    << text;
        }
    }
    // Moves on later frames of the pointer last written share its line.
    EXPECT_NE(text.find(" +3:"), std::string::npos) << text;
}

// Each case damages a good recording in one place and expects a message that begins with the
// number of the line at fault.
TEST(Replay, ADamagedOrCutFileIsRefusedAtItsLine) {
    std::string good;
    {
        Rig rig;
        auto& recorder = rig.engine.AddService<ReplayRecorder>(TestHeader());
        recorder.Attach(*rig.engine.GetService<InputService>());
        Busy(rig.platform.input);
        for (int f = 0; f < 20; ++f) {
            recorder.BeginFrame();
            rig.engine.Step(1.0 / 60.0);
        }
        good = recorder.Text();
    }
    std::string why;
    // Without this check the refusals below would prove nothing, since a text that never parsed is
    // refused too.
    ASSERT_TRUE(Replay::Parse(good, &why)) << why;
    std::vector<std::string> lines;
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    auto join = [](const std::vector<std::string>& ls) {
        std::string t;
        for (const std::string& l : ls)
            t += l + "\n";
        return t;
    };
    // Gives the zero-based index of the first line with this prefix. With no match it records a
    // failure and returns 0, so the test carries on with a valid index.
    auto first = [&](const std::string& start) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(start, 0) == 0)
                return i;
        }
        ADD_FAILURE() << "no line starting " << start;
        return size_t{0};
    };
    // Zero-based, while messages count from 1, hence the + 1 in inputLine. The frame here must be
    // later than 1, or the "out of order" case would be in order.
    const size_t input = first("inputs") + 8;  // an input line of a later frame
    // Works on a copy, so one case's damage never reaches the next.
    auto replaced = [&](size_t at, const std::string& with) {
        std::vector<std::string> copy = lines;
        copy[at] = with;
        return join(copy);
    };
    struct Case {
        std::string name;
        std::string text;
        std::string says;
    };
    const std::string inputLine = "line " + std::to_string(input + 1) + ": ";
    const std::vector<Case> cases = {
        {"cut after the inputs", join({lines.begin(), lines.end() - 6}),
         "line " + std::to_string(lines.size() - 6) + ": the replay stops before its end line"},
        {"cut inside a line", good.substr(0, good.find("\ninputs\n") + 19),
         "line " + std::to_string(first("inputs") + 2) + ": finger takes"},
        {"garbled frame", replaced(input, "1x finger 5 move 1 2"),
         inputLine + "\"1x\" is not a frame"},
        {"garbled command", replaced(input, "3 finger five move 1 2"), inputLine + "finger takes"},
        {"garbled move", replaced(input, "3 finger 5 move 1 2 +0:1,1"), inputLine + "a move is"},
        {"out of order", replaced(input, "1 keydown Space"), inputLine + "frame 1 comes after"},
        {"past the end", replaced(first("end") - 1, "99 keydown Space"),
         "line " + std::to_string(first("end")) + ": frame 99 comes after the replay's end"},
        {"an unknown header line", replaced(first("recorded-by"), "colour blue"),
         "line " + std::to_string(first("recorded-by") + 1) + ": unknown or malformed header"},
        {"a broken quote", replaced(first("prefs"), "prefs \"save\" \"no end"),
         "line " + std::to_string(first("prefs") + 1) + ": a prefs line is"},
        {"no seed", replaced(first("seed"), "# no seed"),
         "line " + std::to_string(first("inputs") + 1) + ": the header has no seed line"},
        {"a line after the end", good + "5 keydown Space\n",
         "line " + std::to_string(lines.size() + 1) + ": a line after the end line"},
        {"not a replay", "1 tap 0.5 0.5\n", "line 1: not a replay"},
        {"empty", "", "line 0: an empty file"},
        {"bad digest", replaced(first("end"), "content \"x\" 12"),
         "line " + std::to_string(first("end") + 1) + ": a content line is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the previous case's message from passing for this one's.
        why.clear();
        EXPECT_FALSE(Replay::Parse(c.text, &why));
        // Compares the start of the message only; the wording after it is free to change.
        EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
    }
}

// When the ring is full the oldest scenes go; the file says from which frame it holds the run.
TEST(Replay, TheRingKeepsTheLastScenesAndSaysItLostTheStart) {
    Rig rig;
    // The second argument is the ring's size in bytes, small enough for the six scenes below to
    // overflow it.
    auto& recorder = rig.engine.AddService<ReplayRecorder>(TestHeader(), 2048);
    recorder.Attach(*rig.engine.GetService<InputService>());
    for (int scene = 0; scene < 6; ++scene) {
        rig.engine.LoadScene(0);
        for (int f = 0; f < 30; ++f) {
            // Each pass presses at the next frame and releases one frame later, so there is input
            // to store all the way through and the ring keeps filling.
            rig.platform.input.AtNextFrame().KeyDown(KeyCode::Space).Wait().KeyUp(KeyCode::Space);
            recorder.BeginFrame();
            rig.engine.Step(1.0 / 60.0);
        }
    }
    EXPECT_TRUE(recorder.dropped());
    EXPECT_LE(recorder.inputBytes(), 2048u);
    std::string why;
    const std::optional<Replay> replay = Replay::Parse(recorder.Text(), &why);
    ASSERT_TRUE(replay) << why;
    // More than 30 means that at least the whole first scene was dropped.
    EXPECT_GT(replay->droppedBefore(), 30);
    // The count covers the dropped frames too: 6 scenes of 30.
    EXPECT_EQ(replay->frames(), 180);
    // It begins with the first frame of a scene and runs to the end.
    const std::string text = recorder.Text();
    const std::string first = text.substr(text.find("\ninputs\n") + 8, 20);
    // The space after the number keeps a first frame of 12 from matching a line of frame 121.
    EXPECT_EQ(first.rfind(std::to_string(replay->droppedBefore()) + " ", 0), 0u) << first;
    // Scenes start at frames 1, 31, 61 and so on. A run held from frame 121, for example, gives
    // (121 - 1) % 30 = 0.
    EXPECT_EQ((replay->droppedBefore() - 1) % 30, 0) << "not a scene's first frame";
}

TEST(Replay, ACrashWritesWhatTheRecorderHolds) {
    TempDir dir;
    Rig rig;
    auto& recorder = rig.engine.AddService<ReplayRecorder>(TestHeader());
    recorder.Attach(*rig.engine.GetService<InputService>());
    Busy(rig.platform.input);
    for (int f = 0; f < 12; ++f) {
        recorder.BeginFrame();
        rig.engine.Step(1.0 / 60.0);
    }
    {
        // WriteNow is given only a reason; the recorder, the folder and the name in the message
        // come from this guard, so both calls must happen while it lives.
        CrashReplay::Guard guard(recorder, dir.path() / "data", "test");
        testing::internal::CaptureStderr();
        CrashReplay::WriteNow("a test");
        CrashReplay::WriteNow("a second death writes nothing");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("test: the game died (a test); its replay is " +
                                 (dir.path() / "data").string() + "/crash-",
                             0),
                  0u)
            << said;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "data"))
        files.push_back(entry.path());
    // Two calls to WriteNow, one file. It is an ASSERT because files[0] is read next.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".replay");
    std::string why;
    const std::optional<Replay> crash = Replay::Load(files[0].string(), &why);
    ASSERT_TRUE(crash) << why;
    EXPECT_EQ(crash->ending(), "crashed");
    EXPECT_EQ(crash->frames(), 12);
    // What it holds is what the run so far would have written.
    const std::optional<Replay> now = Replay::Parse(recorder.Text(), &why);
    ASSERT_TRUE(now) << why;
    // Compares the number of commands, not the commands themselves.
    EXPECT_EQ(crash->inputs().commandCount(), now->inputs().commandCount());
}

TEST(Replay, ASteadyRecordedFrameAllocatesNothing) {
    Rig rig;
    auto& recorder = rig.engine.AddService<ReplayRecorder>(TestHeader());
    recorder.Attach(*rig.engine.GetService<InputService>());
    rig.platform.input.TouchDown(1000, {270, 240});
    // Mixes the patterns a recorder stores: moves, a skipped move when i % 7 is 3, a key every 30
    // frames and a double tick every 100.
    auto frame = [&](int i) {
        // A held finger moving every frame and now and then after a pause, and keys.
        if (i % 7 != 3)
            rig.platform.input.AtNextFrame().TouchMove(
                1000, {270.0f + static_cast<float>(i % 50) * 0.37f, 240});
        if (i % 30 == 0)
            rig.platform.input.AtNextFrame().KeyDown(KeyCode::Space).Wait().KeyUp(KeyCode::Space);
        recorder.BeginFrame(i % 100 == 0 ? 2 : 1);
        rig.engine.Step(1.0 / 60.0);
    };
    // Warm-up: buffers may still grow here. In 120 frames each pattern occurs at least once, the
    // double tick at 0 and 100, so its first use is not counted below.
    for (int i = 0; i < 120; ++i)
        frame(i);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (int i = 120; i < 1200; ++i)
        frame(i);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
    // Shows that the frames really were recorded; a recorder that stored nothing would also
    // allocate nothing.
    EXPECT_GT(recorder.inputBytes(), 1000u);
}

}  // namespace
