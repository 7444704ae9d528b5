// tracklayer play: the game in a window.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "CrashKeyForTests.h"
#include "LevelOutcome.h"
#include "PoolStats.h"
#include "ReplayRuns.h"
#include "Saves.h"
#include "tools/Autoplayer.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/render/FrameLayoutCheck.h"
#include "platform/render/RenderCheckScene.h"
#include "platform/replay/CrashReplay.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/Screen.h"

namespace {
// Built on the first call and kept, so the reference stays valid. The table gives each value's
// kind and range; rules between options, such as --skill needing --autoplay, are checked in
// RunPlay.
const CommandTable& PlayTable() {
    static const CommandTable table{
        "play",
        "Opens the game window (540 x 960 unless --size says otherwise, resizable) on the first\n"
        "scene of the build list, which opens the level the saved progress asks for.\n"
        "Mouse or touch plays; the arrow keys move the on-screen joystick like a finger.",
        {
            IntegerOption("--level", "INDEX", 0, 1'000'000,
                          "open the scene with this build index once start-up has run (a\n"
                          "level's index is its level ID)"),
            TextOption("--scene", "NAME", "the same, by the scene's name in the build list"),
            PathOption("--input", ValueKind::InputFile, "FILE",
                       "also replay timed taps, drags and keys (docs/input.md)"),
            FlagOption("--autoplay",
                       "watch the computer play the Blue miner through the joystick and the\n"
                       "panels' buttons, as a thumb would (the mouse still works too)"),
            NumberOption("--skill", "LEVEL", 0, 1,
                         "how well --autoplay plays, from 0 (a beginner) to 1 (default)"),
            FlagOption("--stats", "show frame time, draw calls and the object pools on screen"),
            PathOption("--screenshot", ValueKind::File, "FILE",
                       "render N frames on a fixed clock, write the last as PNG, exit"),
            IntegerOption("--frames", "N", 1, 100'000'000,
                          "frames before the screenshot (default 60)"),
            FlagOption("--render-check",
                       "open the renderer's own test scene instead of the game (with --level\n"
                       "or --scene: that scene) and check each frame's layout: every HUD\n"
                       "element inside the safe area, no sign of the world over the HUD;\n"
                       "faults are printed, and make the exit status 1"),
            SizeOption("--size", 64, 8192,
                       "the window (and a screenshot) at this many pixels, e.g. 1080x2340; the\n"
                       "user interface takes the density of a phone of that size"),
            ListOption("--safe-area", "T,B,L,R", 4, 0, 8192, true,
                       "simulate a notch and a home bar: pixels hidden at the top, bottom,\n"
                       "left and right; the safe-area layout keeps out of them"),
            ChoiceOption("--phone", "PRESET", {"notch"},
                         "the same as a preset: notch (a notch and a home bar, scaled to the\n"
                         "window's width)"),
            IntegerOption("--seed", "N", 0, std::numeric_limits<int64_t>::max(),
                          "seed of the engine's random generator (default 1)"),
            FlagOption("--verbose",
                       "also print the developer's debug lines (a rival's route, its\n"
                       "catch-up) to standard error"),
            RecordOption(),
            ReplayOption("--screenshot, --frames, --stats, --content, --data-dir and\n"
                         "--replay-anyway; the window takes the recording's size"),
            ReplayAnywayOption(),
            ContentOption(),
            DataDirOption(),
        },
        {},
        {},
    };
    return table;
}

// A frame of the window's game lasts a whole number of ticks of kTick: as many as real time has
// passed (at least one, at most the engine's longest step), so that the run can be recorded and
// replayed exactly, and still keeps up with the clock on the wall.
class TickClock {
public:
    static constexpr double kTick = 1.0 / 60.0;
    // Twenty ticks are a third of a second, the most game time one frame can take.
    static constexpr int kMaxTicks = 20;
    // Returns the ticks the next frame lasts and keeps the rounding error for later. If 0.040 s
    // have passed, that is 2.4 ticks: the frame gets 2, and about 0.0067 s stay owed. On a fast
    // display, 0.010 s still gives 1 tick, and the debt goes negative, to about -0.0067 s.
    int Next() {
        const auto now = Clock::now();
        _owed += std::chrono::duration<double>(now - _last).count();
        _last = now;
        const int ticks = static_cast<int>(
            std::clamp<double>(std::round(_owed / kTick), 1.0, static_cast<double>(kMaxTicks)));
        // What is left over carries to the next frame, within a tick: a long stall is not caught
        // up on afterwards.
        _owed = std::clamp(_owed - ticks * kTick, -kTick, kTick);
        return ticks;
    }

private:
    using Clock = std::chrono::steady_clock;
    // Time counts from construction, so the clock should be made right before the first frame.
    Clock::time_point _last = Clock::now();
    // Real seconds not yet played; negative when the game has run ahead of the wall clock. Kept
    // within one tick either way.
    double _owed = 0.0;
};

// The window's options for the screen a replay was recorded on.
void TakeReplayScreen(const Replay& replay, WindowOptions& options) {
    const Replay::ScreenState& s = replay.header().screen;
    options.width = s.width;
    options.height = s.height;
    options.dpi = s.dpi;
    options.safeAreaInsets = {
        static_cast<int>(std::lround(s.height - s.safeArea.y - s.safeArea.height)),
        static_cast<int>(std::lround(s.safeArea.y)), static_cast<int>(std::lround(s.safeArea.x)),
        static_cast<int>(std::lround(s.width - s.safeArea.x - s.safeArea.width))};
}
}  // namespace

// Runs in three stages: check the arguments and the files they name, set up engine, window and
// services, then step frames until the window closes, the screenshot is taken or the replay ends.
// The first stage opens no window, so a bad command line fails quickly. The exit status is 1 when
// set-up fails, the screenshot or the --record file cannot be written, or --render-check finds
// faults.
int RunPlay(const Args& args) {
    CommandLine line(PlayTable(), args);
    if (line.done())
        return line.exitCode();
    Log::SetVerbose(line.Has("--verbose"));
    // The recording already settles the start scene, seed, input and screen, so options that would
    // change them are refused beside --replay. The code below relies on this: replay and script,
    // or replay and autoplay, do not occur together.
    if (!NoneBesideReplay(line, {"--level", "--scene", "--input", "--autoplay", "--skill", "--seed",
                                 "--size", "--safe-area", "--phone", "--render-check", "--record"}))
        return line.exitCode();
    std::optional<int> level;
    std::optional<std::string> scene;
    if (!ReadStartOptions(line, level, scene))
        return line.exitCode();
    const bool stats = line.Has("--stats");
    const std::optional<std::string> screenshot = line.Value("--screenshot");
    // The option's upper bound of 100,000,000 fits an int, so the cast loses nothing.
    const int frames = static_cast<int>(line.Integer("--frames", 60));
    const bool renderCheck = line.Has("--render-check");
    // The renderer's own scene, unless the check is asked of a scene of the game.
    const bool checkScene = renderCheck && !level && !scene;
    // The option starts at 0, so the conversion to unsigned keeps the value.
    const auto seed = static_cast<uint64_t>(line.Integer("--seed", 1));
    const std::string contentDirectory = ContentDirectory(line);
    const std::filesystem::path dataDir = DataDirectory(line);
    const bool autoplay = line.Has("--autoplay");
    // The table cannot express that one option needs or excludes another, so these pairs are
    // checked by hand.
    if (line.Has("--skill") && !autoplay)
        return line.Fail("--skill says how well --autoplay plays; give --autoplay too");
    if (line.Has("--frames") && !screenshot)
        return line.Fail("--frames counts the frames before --screenshot; give both");
    if (line.Has("--safe-area") && line.Has("--phone"))
        return line.Fail("--safe-area and --phone both set the safe area; give one");
    if (line.Has("--record") && renderCheck)
        return line.Fail("--record records the game, and --render-check runs none of it");
    std::string why;
    // Tried before the game starts, so a bad path is reported now and not after a whole run has
    // been played.
    if (const auto record = line.Value("--record"); record && !CanWriteReplay(*record, why))
        return line.Fail(why);
    WindowOptions options;
    options.showStats = stats;
    // Read before the safe area, because the phone preset is scaled to options.width.
    if (const auto size = line.Size("--size")) {
        options.width = size->width;
        options.height = size->height;
        options.dpi = Screen::PhoneDpi(size->width, size->height);
    }
    if (const std::vector<double> insets = line.List("--safe-area"); insets.size() == 4) {
        options.safeAreaInsets = {static_cast<int>(insets[0]), static_cast<int>(insets[1]),
                                  static_cast<int>(insets[2]), static_cast<int>(insets[3])};
    } else if (const auto phone = line.Value("--phone")) {
        options.safeAreaInsets =
            Screen::PhoneInsets(*phone, options.width).value_or(ScreenInsets{});
    }
    // Insets that meet or cross would leave an empty layout area. In a 540x960 window, 500 at the
    // top and 460 at the bottom add up to 960 and are refused. The check also covers the preset
    // and the default size.
    if (options.safeAreaInsets.top + options.safeAreaInsets.bottom >= options.height ||
        options.safeAreaInsets.left + options.safeAreaInsets.right >= options.width) {
        return line.Fail("--safe-area leaves nothing of a " + std::to_string(options.width) + "x" +
                         std::to_string(options.height) + " window");
    }

    // A replay, or a script, the run cannot use is refused as a bad command line is, before any
    // window opens.
    std::optional<Replay> replay;
    if (const std::optional<std::string> path = line.Value("--replay")) {
        // On failure the reason has already been dealt with through the command line, which holds
        // the exit code to return.
        replay = OpenReplay(line, "play", *path, contentDirectory, line.Has("--replay-anyway"));
        if (!replay)
            return line.exitCode();
        // The loop stops after the last recorded frame, so a later capture would never happen.
        // This holds for the default too: a recording of 40 frames with --screenshot and no
        // --frames is refused, because 60 is more than 40.
        if (screenshot && frames > replay->frames())
            return line.Fail("the replay lasts " + std::to_string(replay->frames()) +
                             " frames; --frames goes up to that");
        TakeReplayScreen(*replay, options);
    }
    std::optional<InputScript> script;
    if (const std::optional<std::string> input = line.Value("--input")) {
        script = InputScript::Load(*input, &why);
        if (!script)
            return line.Fail(why);
    }

    // Asked after the argument checks, so a mistake in the command line is reported even on a
    // machine without a display.
    if (!SdlWindow::DisplayAvailable(&why)) {
        std::fprintf(stderr,
                     "tracklayer play: no display to open a window on (%s); run 'tracklayer sim' "
                     "for the headless game.\n",
                     why.c_str());
        return 1;
    }

    // The renderer's own scene needs no game content.
    if (!checkScene) {
        if (!LoadSaveSettings("play", contentDirectory))
            return 1;
        if (!CheckGameContent(contentDirectory))
            return 1;
    }
    EngineConfig config;
    // A replay must draw the same random numbers as the recorded run, so its seed comes from the
    // recording.
    config.randomSeed = replay ? replay->header().seed : seed;
    Engine engine(config);
    // A phone's rate until the game asks for another.
    engine.SetTargetFrameRate(60);
    // A player who looks away finds the game waiting; a screenshot or a replay never waits.
    options.pauseWhenHidden = options.pauseWhenUnfocused = !screenshot && !replay;
    // The window comes before the input is prepared, because a script is fed with the window's
    // real drawable size. The pointer is only borrowed here; this function does not delete it.
    SdlWindow* window = InstallSdlWindow(engine, options, &why);
    if (window == nullptr) {
        std::fprintf(stderr, "tracklayer play: %s\n", why.c_str());
        return 1;
    }
    const double fixedFrame = TickClock::kTick;
    std::unique_ptr<HeadlessInput> scripted;
    if (replay) {
        // The recording is the only input; the window's own would part the run from it.
        scripted = std::make_unique<HeadlessInput>();
        const Replay::ScreenState& screen = replay->header().screen;
        // All recorded input is handed over now, with the frame time, screen size and length of
        // the recording, and not frame by frame in the loop.
        replay->inputs().Feed(*scripted, replay->header().frameTime,
                              {static_cast<float>(screen.width), static_cast<float>(screen.height)},
                              replay->frames());
    }
    if (script) {
        scripted = std::make_unique<HeadlessInput>();
        // A screenshot run ends at its frame: nothing after it is queued.
        script->Feed(*scripted, fixedFrame, window->drawableSize(),
                     screenshot ? frames : InputScript::kMaxFrames);
    }
    // With both --input and --autoplay, the script and the autoplayer share one input object; a
    // new one is made only if there is no script.
    if (autoplay && !scripted)
        scripted = std::make_unique<HeadlessInput>();
    // Taken before the move below, which leaves scripted empty.
    HeadlessInput* autoplayInput = autoplay ? scripted.get() : nullptr;
    // A screenshot run stays silent: it is made on build machines, often without a sound card.
    InstallWindowPlatform(engine, *window, /*withSound=*/!screenshot, std::move(scripted),
                          /*windowInput=*/!replay);
    if (autoplayInput != nullptr) {
        Autoplayer::Settings settings;
        settings.skill = static_cast<float>(line.Number("--skill", 1.0));
        // The autoplayer gets the engine's seed, so --seed settles its choices as well.
        settings.seed = seed;
        engine.AddService<Autoplayer>(*autoplayInput, settings);
    }
    if (stats)
        AddPoolStatsOverlay(*window);
    // The layout of each drawn frame, checked as it is drawn; a fault is printed once.
    std::unique_ptr<FrameLayoutCheck> layoutCheck;
    // One key for each distinct fault seen so far; its size is the count in the final verdict.
    std::set<std::string> layoutFaults;
    if (renderCheck) {
        layoutCheck = std::make_unique<FrameLayoutCheck>(window->renderer().font());
        // In a level, the gates' labels are its signs.
        if (!checkScene)
            layoutCheck->SetSignTag("Multiplier");
        // The painter refers to locals of this function, so it must not run once they are gone.
        window->AddOverlayPainter([&](SpriteBatch&, Vec2 size) {
            for (const FrameLayoutCheck::Fault& f : layoutCheck->Check(size)) {
                const std::string what = FrameLayoutCheck::Describe(f);
                // Made of the kind of fault and the elements involved, without the frame, so a
                // fault that lasts 200 frames is printed at its first and counts once.
                std::string key =
                    (f.kind == FrameLayoutCheck::FaultKind::OutsideSafeArea ? "o " : "s ") +
                    f.element + " " + f.other;
                if (layoutFaults.insert(std::move(key)).second)
                    std::printf("render-check: frame %d: %s\n", engine.frameCount(), what.c_str());
            }
        });
    }
    // Prints the count and returns whether the run passes; without --render-check it prints
    // nothing and passes. Call it once, at the end, since it writes its line each time.
    const auto layoutVerdict = [&]() -> bool {
        if (!renderCheck)
            return true;
        std::printf("render-check: %zu layout fault%s\n", layoutFaults.size(),
                    layoutFaults.size() == 1 ? "" : "s");
        return layoutFaults.empty();
    };
    if (checkScene) {
        engine.SetBuildList({RenderCheckScene()});
    } else {
        // Only a run that is not a replay opens the file store in the data folder here.
        if (replay)
            PrepareReplay(engine, *replay);
        else
            InstallFilePrefsStore(engine, dataDir);
        if (!InstallGameContent(engine, contentDirectory))
            return 1;
    }

    // Resolved after the content is installed, because a scene name or index is looked up in the
    // engine's build list.
    const std::optional<int> start = replay ? std::optional<int>(replay->header().startIndex)
                                            : StartSceneIndex(engine, level, scene, why);
    if (!start)
        return line.Fail(why);
    // A recording may come from a build with more scenes. The cast also turns a negative index
    // into a huge one, so that is refused by the same test.
    if (replay && static_cast<size_t>(*start) >= engine.buildList().size())
        return line.Fail("the replay starts in scene " + std::to_string(*start) +
                         ", which this build has not");
    const LevelOutcome* outcome = replay ? &engine.AddService<LevelOutcome>() : nullptr;
    // Placed after the window platform, since the crash key has to be polled after the input
    // service. The renderer's own scene goes without it.
    if (!checkScene)
        CrashKeyForTests::InstallIfAsked(engine);
    // The window always records its run, to keep it as the last run's replay in the data folder
    // (a ring of the last levels) and to leave it behind when the game dies.
    ReplayRecorder* recorder = nullptr;
    std::optional<CrashReplay::Guard> crashGuard;
    const std::optional<std::string> recordPath = line.Value("--record");
    if (!checkScene && !replay) {
        // Set up before the start scene loads, with everything a replay needs to begin the same
        // way: seed, frame time, start scene and, for an autoplay run, the skill. Asking for
        // --record also selects a different capacity from the default one.
        recorder = &engine.AddService<ReplayRecorder>(
            RecordingHeader(
                "play", engine, seed, fixedFrame, *start,
                autoplay ? std::optional<float>(static_cast<float>(line.Number("--skill", 1.0)))
                         : std::nullopt),
            recordPath ? kRecordCapacity : ReplayRecorder::kDefaultCapacity);
        recorder->Attach(*engine.GetService<InputService>());
        crashGuard.emplace(*recorder, dataDir, "tracklayer play");
    }
    if (checkScene)
        engine.LoadScene(*start);
    else
        LoadStartScene(engine, *start);

    // Once the run is over: the last run's replay, and the one asked for.
    auto keepReplays = [&]() -> bool {
        if (recorder == nullptr)
            return true;
        // The run has ended normally, so the crash guard is dropped before the ordinary files are
        // written.
        crashGuard.reset();
        std::string problem;
        // Failing to keep the last run's replay only prints a message; failing to write the file
        // asked for with --record makes the exit status 1.
        if (!recorder->Write((dataDir / "last.replay").string(), "", &problem))
            std::fprintf(stderr, "tracklayer play: %s\n", problem.c_str());
        if (recordPath && !recorder->Write(*recordPath, "", &problem)) {
            std::fprintf(stderr, "tracklayer play: %s\n", problem.c_str());
            return false;
        }
        if (recordPath)
            std::printf("play: recorded the run to %s\n", recordPath->c_str());
        return true;
    };
    // Made after the start scene has loaded, so loading time is not counted as time to catch up
    // on.
    TickClock clock;
    ReplayResults results;
    std::optional<ReplayClock> replayClock;
    if (replay)
        replayClock.emplace(*replay);
    while (!window->quitRequested()) {
        window->PumpEvents();
        // The number of the frame about to run, one past those already counted. A recording of 300
        // frames therefore stops the loop when this reaches 301.
        const int64_t frame = engine.frameCount() + 1;
        if (replay && frame > replay->frames())
            break;
        // Requested before the step that draws this frame; the result is read after that step.
        if (screenshot && frame == frames)
            window->RequestCapture(*screenshot);
        if (window->paused()) {
            window->DrawPaused();
            window->PaceFrame();
            // The clock counts the paused time away, so the game does not leap on resuming.
            if (!replay && !screenshot)
                clock.Next();
            continue;
        }
        // A screenshot runs on a fixed clock, so the picture does not depend on the machine; a
        // replay on the recording's.
        double dt = fixedFrame;
        if (replay) {
            // Uses the length this frame had in the recording, whatever the wall clock says.
            dt = replayClock->BeginFrame(frame);
        } else if (!screenshot) {
            const int ticks = clock.Next();
            dt = ticks * fixedFrame;
            // The recorder gets the whole number of ticks, not seconds, so a replay can rebuild
            // the same step without rounding. Both calls to BeginFrame come before the step they
            // describe.
            if (recorder != nullptr)
                recorder->BeginFrame(ticks);
        } else if (recorder != nullptr) {
            recorder->BeginFrame();
        }
        engine.Step(dt);
        // Looked at after every step, so an outcome is seen before a later frame can load the next
        // scene.
        if (outcome != nullptr)
            results.AfterFrame(engine, *outcome);
        if (screenshot && window->captured()) {
            if (!window->captureError().empty()) {
                std::fprintf(stderr, "tracklayer play: %s\n", window->captureError().c_str());
                return 1;
            }
            std::printf("play: wrote %s after %d frames\n", screenshot->c_str(),
                        engine.frameCount());
            const bool laidOut = layoutVerdict();
            // keepReplays stands first on purpose: with the operands swapped, a layout fault would
            // skip writing the replays.
            return keepReplays() && laidOut ? 0 : 1;
        }
        // A screenshot run does not wait between frames, as its fixed clock makes the speed
        // irrelevant to the picture.
        if (!screenshot)
            window->PaceFrame();
    }
    if (replay && outcome != nullptr) {
        // Tells the results whether the recorded run had ended by running out of time, which the
        // replayed frames alone do not say.
        results.AtEnd(engine, *outcome, replay->ending() == "timeout");
        std::printf("play: replayed %d frames\n", engine.frameCount());
        results.Print();
    }
    const bool laidOut = layoutVerdict();
    // Reached when the window is closed or the replay has played its last frame. As above, the
    // replays are written even if the layout check failed.
    return keepReplays() && laidOut ? 0 : 1;
}
