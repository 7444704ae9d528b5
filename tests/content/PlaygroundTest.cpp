// The movers' playground of the shipped content, played for three seconds through one input
// script, as `tracklayer sim --scene Playground --input FILE` plays it: a finger sweeps right and
// rests, the keyboard walks, the developer keys pause, slow and speed the forward mover and switch
// the steerers' input off and on. Each lane's object must move the way its controller says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "RunCommand.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/Rendering.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ProceduralMesh.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/InputScript.h"
#include "platform/ui/Screen.h"

namespace {

// The tour, in frames of 1/60 s (1 is the first frame the game runs; the playground opens on
// frame 2). Positions are shares of the screen.
std::string TourScript() {
    // Builds the script block by block, one control at a time, so the lines are not in frame
    // order: "100 release" comes before "20 keydown W". The windows measured in the tests are
    // picked around these frame numbers, so moving an event means moving the checks that straddle
    // it.
    std::ostringstream s;
    s << "# a finger sweeps right over half a second, rests for a second and lifts\n"
      << "10 press 0.3 0.5\n";
    // One move a frame, straight along x: frame 25 gives 0.3 + 0.4 * 15 / 30 = 0.5 and frame 40
    // ends at 0.7. On a 540 px wide screen that is 216 px.
    for (int f = 11; f <= 40; ++f)
        s << f << " move " << 0.3 + 0.4 * (f - 10) / 30.0 << " 0.5\n";
    s << "100 release\n"
      << "# the keyboard mover: W for a second, then D for half a second\n"
      << "20 keydown W\n80 keyup W\n80 keydown D\n110 keyup D\n"
      << "# the forward mover: pause, go, slow down, then Shift\n"
      << "120 key P\n140 key G\n150 key L\n172 keydown LeftShift\n180 keyup LeftShift\n"
      << "# the steerers' input off, a drag to the left that must not steer them, input on\n"
      << "125 key I\n128 press 0.7 0.5\n";
    for (int f = 129; f <= 138; ++f)
        s << f << " move " << 0.7 - 0.4 * (f - 128) / 10.0 << " 0.5\n";
    // The finger lifts before the second I, so no drag is still held when the input comes back on.
    s << "140 release\n142 key I\n";
    return s.str();
}

// Three seconds at 60 frames a second, just long enough to reach the script's last event, the
// Shift release on frame 180.
constexpr int kFrames = 180;

SceneObject* Find(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

// Signed yaw in degrees of a world or local rotation.
float YawOf(Quat q) {
    // Turns forward by the rotation and drops its height, so pitch does not count. Facing +z gives
    // 0, +x gives 90 and -x gives -90.
    const Vec3 f = q * Vec3::forward();
    return std::atan2(f.x, f.z) * MathF::Rad2Deg;
}

// Where an object was at the end of each frame.
struct Track {
    // The index is the frame number. Entries 0 and 1 are fillers put in by PlayTour, so the first
    // real sample is at 2; the accessors do not check the range.
    std::vector<Vec3> world;
    std::vector<Vec3> local;
    std::vector<float> yaw;       // world
    std::vector<float> localYaw;  // in its parent
    Vec3 at(int frame) const { return world[static_cast<size_t>(frame)]; }
    Vec3 localAt(int frame) const { return local[static_cast<size_t>(frame)]; }
};

class Playground : public ::testing::Test {
protected:
    // The lane checks pick their object by its index in this list, so a new path belongs at the
    // end.
    static constexpr const char* kMovers[] = {
        "SmoothFollowLane/SmoothFollowRunner",
        "MoveForwardLane/ForwardWalker",
        "MyCharacterControllerLane/Road/DragRunner",
        "PlayerMovementControllerLane/Road/JoystickSteerer",
        "DirectFollowLane/DirectFollower",
        "DynamicJoystickLane/JoystickDriver",
        "AIManuelMovementLane/KeyboardMover",
        "InstantFollowPosLane/Follower",
    };

    // Starts the game as `tracklayer sim --scene Playground --input` does, with `script`.
    void Start(const std::string& script) {
        engine = std::make_unique<Engine>();
        platform.emplace(InstallScriptedGame(*engine, registry, data.path(), script));
        ASSERT_FALSE(HasFailure());
        const int playground = engine->BuildIndexOf("Playground");
        ASSERT_GE(playground, 0) << "no scene named Playground in the build list";
        FirstScene::startScene = playground;
        engine->LoadScene(0);
        engine->RunFrames(1, 1.0 / 60.0);
        FirstScene::startScene.reset();
    }

    // Plays the tour, recording every mover frame by frame.
    void PlayTour() {
        Start(TourScript());
        // A failed ASSERT inside Start only returns from Start, so each caller has to check before
        // going on.
        if (HasFatalFailure())
            return;
        for (const char* path : kMovers) {
            // The start-up scene's frame, before the playground opens.
            tracks[path] = Track{{{}, {}}, {{}, {}}, {0, 0}, {0, 0}};
        }
        for (int frame = 2; frame <= kFrames; ++frame) {
            engine->RunFrames(1, 1.0 / 60.0);
            if (frame == 2) {
                ASSERT_EQ(SceneManager::activeSceneName(), "Playground");
            }
            for (const char* path : kMovers) {
                Track& t = tracks[path];
                // Looked up again each frame, so an object that disappears fails here with its
                // path and frame instead of being read through an old pointer.
                const SceneObject* o = Find(path);
                ASSERT_NE(o, nullptr) << path << " on frame " << frame;
                t.world.push_back(o->position());
                t.local.push_back(o->localPosition());
                t.yaw.push_back(YawOf(o->rotation()));
                t.localYaw.push_back(YawOf(o->localRotation()));
            }
        }
    }
    // Pass a path from kMovers after PlayTour: for any other, the map adds an empty Track, which
    // at() cannot index.
    const Track& track(const char* path) { return tracks[path]; }

    // Members are destroyed in reverse order, so the engine goes before the registry and before
    // the folder holding its saved data.
    TempDir data;
    ComponentRegistry registry;
    std::unique_ptr<Engine> engine;
    std::optional<HeadlessPlatform> platform;
    std::map<std::string, Track> tracks;
};

TEST_F(Playground, EveryLaneMovesTheWayItsControllerSays) {
    PlayTour();
    if (HasFatalFailure())
        return;

    {
        SCOPED_TRACE("MyCharacterController: the sweep's 216 px, x 1/60 s x 0.22, within 2 m");
        const Track& t = track(kMovers[2]);
        // 216 / 60 * 0.22 = 0.792 m, read one frame after the last move so that the whole sweep
        // has been applied.
        EXPECT_NEAR(t.localAt(41).x, 216.0f / 60.0f * 0.22f, 0.02f);
        float lean = 0.0f;
        for (int f = 10; f <= 41; ++f)
            lean = std::max(lean, t.localYaw[static_cast<size_t>(f)]);
        EXPECT_GT(lean, 0.5f);
        EXPECT_LE(lean, 1.5f + 1e-3f);
        EXPECT_NEAR(t.localYaw[99], 0.0f, 1e-3f);  // straightened while the finger rested
        // Input off: the drag to the left leaves it where it was.
        EXPECT_EQ(t.localAt(141).x, t.localAt(124).x);
    }
    {
        SCOPED_TRACE("PlayerMovementController: the joystick held right steers to the edge, 3 m");
        const Track& t = track(kMovers[3]);
        // Close to 3 m but not a hair over: the pair of checks proves that the steering reaches
        // the edge and is clamped there.
        EXPECT_GT(t.localAt(100).x, 2.9f);
        EXPECT_LE(t.localAt(100).x, 3.0f);
        EXPECT_GT(t.localYaw[100], 10.0f);  // leaning into the steer
        // Both frames lie between the two presses of I, around the leftward drag, so even a tiny
        // steer breaks the exact equality.
        EXPECT_EQ(t.localAt(141).x, t.localAt(125).x);
    }
    {
        SCOPED_TRACE("DirectFollow: runs with the sweep, stops dead while the finger rests");
        const Track& t = track(kMovers[4]);
        EXPECT_GT(t.at(42).x - t.at(10).x, 1.5f);
        EXPECT_NEAR(t.at(42).z, t.at(10).z, 1e-3f);
        // From five frames after the last move to the frame before the release: the finger is
        // still down, so resting alone must stop it.
        EXPECT_EQ(t.at(99), t.at(45));
        EXPECT_NEAR(t.yaw[42], 90.0f, 5.0f);
    }
    {
        SCOPED_TRACE("DynamicJoystick: 3 m/s towards the knob while held, still after the lift");
        const Track& t = track(kMovers[5]);
        // By frame 50 the knob is held fully right, so 50 frames at 3 m/s give 2.5 m.
        EXPECT_NEAR(t.at(100).x - t.at(50).x, 3.0f * 50 / 60, 0.1f);
        // This window sits after the release on frame 100 and before the next press on frame 128.
        EXPECT_EQ(t.at(120), t.at(105));
        EXPECT_NEAR(t.yaw[100], 90.0f, 2.0f);
    }
    {
        SCOPED_TRACE("SmoothFollow: 1.5 m/s up its road, pushed right during the sweep only");
        const Track& t = track(kMovers[0]);
        EXPECT_NEAR(t.at(60).z - t.at(30).z, 1.5f * 30 / 60, 0.05f);
        EXPECT_GT(t.at(45).x - t.at(10).x, 0.3f);
        EXPECT_NEAR(t.at(100).x, t.at(70).x, 0.02f);
        // 4 m from its start it goes back there.
        bool looped = false;
        // One frame of running covers only 1.5 / 60 = 0.025 m, so a step back of over 3 m can only
        // be the return to the start. Four metres take about 160 frames, which puts it inside this
        // range.
        for (int f = 100; f <= kFrames; ++f)
            looped = looped || t.at(f).z < t.at(f - 1).z - 3.0f;
        EXPECT_TRUE(looped);
    }
    {
        SCOPED_TRACE(
            "MoveForward: 3 m/s, stopped by P, started by G, 0.8 x after L, 4 x with Shift");
        const Track& t = track(kMovers[1]);
        EXPECT_NEAR(t.at(110).x - t.at(50).x, 3.0f, 0.01f);
        EXPECT_EQ(t.at(139), t.at(121));
        // Only nine frames separate G from L, so the window is short: 6 frames at 3 m/s, or 0.3 m.
        EXPECT_NEAR(t.at(149).x - t.at(143).x, 3.0f * 6 / 60, 0.01f);
        EXPECT_NEAR(t.at(170).x - t.at(152).x, 2.4f * 18 / 60, 0.01f);
        // 12 m/s is 4 times the full 3 m/s, so Shift replaces the slowdown. Multiplying the two
        // would give 9.6 m/s and 0.96 m instead of 1.2 m, well outside the tolerance.
        EXPECT_NEAR(t.at(179).x - t.at(173).x, 12.0f * 6 / 60, 0.02f);
        EXPECT_NEAR(t.at(60).z, t.at(10).z, 1e-4f);  // along its own facing only
    }
    {
        SCOPED_TRACE("AIManuelMovement: W walks forward, D walks right, facing each way");
        const Track& t = track(kMovers[6]);
        // The tolerance of 0.06 m allows for one frame's step of 0.05 m at either end of the key
        // press.
        EXPECT_NEAR(t.at(79).z - t.at(20).z, 3.0f * 59 / 60, 0.06f);
        EXPECT_NEAR(t.yaw[60], 0.0f, 1e-3f);
        EXPECT_NEAR(t.at(109).x - t.at(80).x, 3.0f * 29 / 60, 0.06f);
        EXPECT_NEAR(t.yaw[100], 90.0f, 1e-3f);
        EXPECT_EQ(t.at(180), t.at(112));
    }
    {
        SCOPED_TRACE("InstantFollowPos: back at its layout offset from the keyboard mover");
        const Track& mover = track(kMovers[6]);
        const Track& t = track(kMovers[7]);
        // Taken on frame 5, before W goes down on frame 20, while both still stand where the
        // layout put them.
        const Vec3 offset = t.at(5) - mover.at(5);
        EXPECT_GT(t.at(100).z - t.at(20).z, 2.5f);  // it went along
        // Compared 70 frames after the last walking key is released, which gives the follower time
        // to catch up.
        const Vec3 now = t.at(kFrames) - mover.at(kFrames);
        EXPECT_NEAR(now.x, offset.x, 0.01f);
        EXPECT_NEAR(now.z, offset.z, 0.01f);
    }
}

TEST_F(Playground, ASteadyFrameAllocatesNothingWhileAFingerDragsAndKeysAreHeld) {
    Start("1 drag 0.2 0.5 0.8 0.6 400\n1 keydown W\n1 keydown LeftShift\n");
    if (HasFatalFailure())
        return;
    // The first second may still allocate while the scene settles. The drag lasts 400 frames and
    // the keys are never released, so both are still active through the 120 counted frames.
    engine->RunFrames(60, 1.0 / 60.0);
    const AllocationCount before = AllocationCounter::Snapshot();
    engine->RunFrames(120, 1.0 / 60.0);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
}

// Every lane's name reads on a 540 x 960 window: its letters at least 16 px tall, its plank inside
// the screen and clear of the hints at the bottom.
TEST_F(Playground, EveryLaneIsLabelledWithItsControllersNameReadablyOnAPhoneScreen) {
    Start("");
    if (HasFatalFailure())
        return;
    engine->RunFrames(2, 1.0 / 60.0);
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    // Passed to each projection explicitly, so the measurements do not depend on the current
    // Screen size.
    const Vec2 screen{540, 960};
    std::vector<std::string> names;
    for (const TextLabel3D* label : FindObjectsOfType<TextLabel3D>()) {
        SCOPED_TRACE(label->text);
        names.push_back(label->text);
        const SceneObject& o = label->sceneObject();
        // The height of a letter in world units: font size times the label's unit scale times the
        // object's own scale.
        const float em = label->fontSize * label->unitsToWorld * o.lossyScale().x;
        // Projecting both ends of a letter measures it as seen, including the shrinking from
        // distance and tilt. Screen y grows upwards here, so top minus bottom is positive.
        const Vec3 top = camera->WorldToScreenPoint(o.position() + o.up() * (em / 2), screen);
        const Vec3 bottom = camera->WorldToScreenPoint(o.position() - o.up() * (em / 2), screen);
        EXPECT_GE(top.y - bottom.y, 16.0f);
        const SceneObject* plank = o.Find("Plank");
        ASSERT_NE(plank, nullptr);
        // The mesh size is in the plank's local units; TransformPoint below applies its scale and
        // place.
        const float half = plank->GetComponent<ProceduralMesh>()->size.x / 2;
        const Vec3 left = camera->WorldToScreenPoint(plank->TransformPoint({-half, 0, 0}), screen);
        const Vec3 right = camera->WorldToScreenPoint(plank->TransformPoint({half, 0, 0}), screen);
        EXPECT_GE(left.x, 0.0f);
        EXPECT_LE(right.x, screen.x);
        EXPECT_GT(bottom.y, 120.0f);  // above the hints
        EXPECT_LT(top.y, screen.y);
    }
    // Sorted so that the order in which objects are found does not matter. The full comparison
    // also fails if no label was found and the loop checked nothing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "AIManuelMovement", "CharacterMovementController_DirectFollow",
                         "CharacterMovementController_DynamicJoystick",
                         "CharacterMovementController_SmoothFollow", "InstantFollowPos",
                         "MoveForward", "MyCharacterController", "PlayerMovementController"}));
}

// The same script through the real command: it runs, and the developer keys' switches are the
// events it raises, in the order they were pressed.
TEST(PlaygroundSim, TheTourRunsThroughSimAndItsKeysRaiseTheMoversEvents) {
    TempDir dir;
    const auto script = dir.path() / "tour.txt";
    const auto trace = dir.path() / "trace.jsonl";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(script) << TourScript();
    const CommandResult r =
        RunTracklayer("sim --scene Playground --frames " + std::to_string(kFrames) + " --input " +
                      script.string() + " --trace " + trace.string() + " --data-dir " +
                      (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"Playground\""), std::string::npos) << r.output;

    std::vector<std::string> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "\"event\":\"";
        // Takes the text from just after the key to the next quote, so "event":"PauseGame" yields
        // PauseGame. This relies on each trace line naming an event.
        const size_t at = line.find(key) + key.size();
        events.push_back(line.substr(at, line.find('"', at) - at));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"PauseGame", "StopUserInput", "StartGame",
                                                "StartUserInput", "SlowTheGameDown"}));
}

}  // namespace
