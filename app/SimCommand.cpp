// tracklayer sim: the game without a window, on a simulated clock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "CrashKeyForTests.h"
#include "LevelOutcome.h"
#include "PoolStats.h"
#include "ReplayRuns.h"
#include "Saves.h"
#include "tools/Autoplayer.h"
#include "events/EventTrace.h"
#include "game/RaceStats.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/replay/CrashReplay.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/ui/Screen.h"
#include "rails/PoolManager.h"

namespace {
// Resident memory of this process in kB (0 where /proc is not there).
long ResidentKilobytes() {
    // The first two numbers of statm are the total and the resident size, both in pages. With
    // 4096-byte pages, 2500 resident pages make 2500 * 4 = 10000 kB.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    // Both numbers must have been read; otherwise the answer is 0, as when the file cannot be
    // opened.
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void PrintMemory(const char* when) {
    std::printf("sim: %s: resident memory %ld kB\n", when, ResidentKilobytes());
    if (const PoolManager* pools = PoolManager::Instance.get())
        std::printf("sim: pools %s:\n%s\n", when, pools->DescribePools().c_str());
}

// One stats line per racing team, as the level stands now.
void AddStatsLines(std::vector<std::string>& results) {
    for (const TeamColor team : RaceStats::kTeams)
        results.push_back(LevelOutcome::StatsLine(team));
}

// Plays levels until `levels` have ended or one times out: the exit status (0, or 3 for a
// timeout). Each level's result line goes to `results`, printed after everything else. A trace
// that can no longer be written stops the run (the caller reports it).
int RunUntilEnd(Engine& engine, const LevelOutcome& outcome, double frameTime, int levels,
                double maxSeconds, bool memory, const vexoEventSystem::EventTraceFile* trace,
                ReplayRecorder* recorder, std::vector<std::string>& results) {
    int ended = 0;
    // The load count of the last level reported. It starts at -1 so that the first decided level
    // differs from it.
    int reportedLoad = -1;
    while (ended < levels && (trace == nullptr || !trace->failed())) {
        // Called before the step, so that the recorder has moved on to this frame when its input
        // arrives. RunSim's loop for a fixed number of frames keeps the same order.
        if (recorder != nullptr)
            recorder->BeginFrame();
        engine.Step(frameTime);
        const bool decided = outcome.isLevel() && outcome.result() != LevelOutcome::Result::Playing;
        // The result stays decided while the end panel is up, so the load count tells a new ending
        // from one already counted. Without it a single win would use up all of `levels` within a
        // few frames.
        if (decided && reportedLoad != outcome.levelsLoaded()) {
            reportedLoad = outcome.levelsLoaded();
            ++ended;
            results.push_back(outcome.Line(engine, false));
            AddStatsLines(results);
            // Reached once at most, because `ended` only grows and is tested just after it
            // changes. The figures are there to compare with those at the end of the run; with
            // --levels 1 they are not printed.
            if (memory && ended == 2)
                PrintMemory("after level 2");
            // Skips the time limits for this frame, so a level decided in the very frame that
            // reaches the limit counts as won or lost and not as a timeout.
            continue;
        }
        // Game time bounds a level; real time only while the start panel holds the clock, or
        // when something stops it (or keeps the next level from opening after one has ended)
        // for far longer than a level lasts.
        const double game = outcome.gameSeconds(engine);
        const double real = outcome.realSeconds(engine);
        // With a limit of 600, an undecided level stops at 600 s of game time, or at 600 s of real
        // time if its game clock has not moved. At 2400 s of real time the run stops in any state,
        // including a decided level whose successor has not opened.
        if ((!decided && (game >= maxSeconds || (real >= maxSeconds && game <= 0.0))) ||
            real >= 4 * maxSeconds) {
            results.push_back(outcome.Line(engine, true));
            AddStatsLines(results);
            // Status 3 holds for the whole run, even when earlier levels ended normally; their
            // lines are already in `results`.
            return 3;
        }
    }
    return 0;
}

// Opens --trace's file when it is given; false (the command line refused) when it cannot be made.
bool OpenTrace(CommandLine& line, std::optional<vexoEventSystem::EventTraceFile>& trace) {
    // Without --trace the optional stays empty and the answer is still true; callers tell the two
    // cases apart by testing `trace`.
    if (const std::optional<std::string> path = line.Value("--trace")) {
        trace.emplace(*path);
        if (!trace->isOpen()) {
            line.Fail("cannot write the trace to " + *path + ": " + trace->error());
            return false;
        }
    }
    return true;
}

// The longest run --frames allows, and the longest an input script makes.
constexpr int64_t kMaxFrames = 100'000'000;

const CommandTable& SimTable() {
    // Made once, on the first call, and kept, so every CommandLine built from it can refer to the
    // same table.
    static const CommandTable table{
        "sim",
        "Runs the game headless, as fast as the CPU allows, on a simulated clock: every frame\n"
        "advances time by the same amount, so the same options always give the same run.\n"
        "The start-up scene always runs first; --level or --scene then opens that scene.",
        {
            IntegerOption("--frames", "N", 1, kMaxFrames,
                          "frames to run (default 600, ten seconds at 60 fps, or the input\n"
                          "script's length and three seconds more if that is longer)"),
            NumberOption("--frame-time", "SECONDS", 0.0001, 1.0,
                         "simulated time per frame (default 0.0166667)"),
            IntegerOption("--seed", "N", 0, std::numeric_limits<int64_t>::max(),
                          "seed of the engine's random generator (default 1)"),
            IntegerOption("--level", "INDEX", 0, 1'000'000,
                          "build index of the scene to open after start-up (a level's index is\n"
                          "its level ID; default: the level the saved progress asks for)"),
            TextOption("--scene", "NAME", "the same, by the scene's name in the build list"),
            PathOption("--input", ValueKind::InputFile, "FILE",
                       "timed taps, drags and keys fed as a finger and a keyboard would\n"
                       "(format: docs/input.md)"),
            PathOption("--trace", ValueKind::File, "FILE",
                       "write one JSON line per event raised (format: docs/events.md)"),
            FlagOption("--until-end",
                       "run until the level's success or fail panel shows, then print\n"
                       "'result: won|lost|timeout level: N winner: COLOUR time: S frames: F'\n"
                       "(time in game seconds), then one line per team, 'stats: COLOUR\n"
                       "gathered: N laid: N falls: N stacks-won: N gates: N rescues: N'\n"
                       "(rails gathered and laid, its characters' falls, stacks it won in\n"
                       "fights, gates used, characters put beside the cart because they\n"
                       "could not walk on); exit status 0 for won or lost, 3 for a\n"
                       "timeout. Without --autoplay the player taps the start panel once\n"
                       "and then stays idle"),
            NumberOption("--max-seconds", "SECONDS", 1, 1'000'000,
                         "with --until-end: a level still running after this much game time\n"
                         "(or real time, while the start panel holds the clock) is a\n"
                         "timeout (default 600)"),
            IntegerOption("--levels", "K", 1, 100'000,
                          "play K levels in a row through the end panels (Next after a win,\n"
                          "Try again after a loss), one result line each; implies --until-end"),
            FlagOption("--autoplay",
                       "the computer plays the Blue miner through the joystick and the\n"
                       "panels' buttons, as a thumb would"),
            NumberOption("--skill", "LEVEL", 0, 1,
                         "how well --autoplay plays, from 0 (a beginner: slower, less\n"
                         "precise) to 1 (default)"),
            FlagOption("--memory",
                       "with --levels: print the resident memory and the pools' sizes after\n"
                       "level 2 and at the end"),
            FlagOption("--verbose",
                       "also print the developer's debug lines (a rival's route, its\n"
                       "catch-up) to standard error"),
            RecordOption(),
            ReplayOption("--trace, --content, --data-dir and --replay-anyway"),
            ReplayAnywayOption(),
            ContentOption(),
            DataDirOption(),
        },
        {},
        {},
    };
    return table;
}

// sim --replay: the recording says how to run; only where to trace and what content to use are
// the command line's.
int RunSimReplay(CommandLine& line, const std::string& path) {
    // The listed options would compete with what the recording fixes. --verbose is not among them,
    // so it may be given with --replay.
    if (!NoneBesideReplay(line, {"--frames", "--frame-time", "--seed", "--level", "--scene",
                                 "--input", "--until-end", "--max-seconds", "--levels",
                                 "--autoplay", "--skill", "--memory", "--record"}))
        return line.exitCode();
    const std::string contentDirectory = ContentDirectory(line);
    const std::optional<Replay> replay =
        OpenReplay(line, "sim", path, contentDirectory, line.Has("--replay-anyway"));
    if (!replay)
        return line.exitCode();
    std::optional<vexoEventSystem::EventTraceFile> trace;
    // Opened only after the replay has been accepted, so a refused one leaves any earlier trace at
    // that path alone.
    if (!OpenTrace(line, trace))
        return line.exitCode();
    const std::optional<std::string> tracePath = line.Value("--trace");
    // PlayReplayHeadless borrows the trace and closes it; the object stays here and outlives the
    // call.
    return PlayReplayHeadless("sim", *replay, contentDirectory, trace ? &*trace : nullptr,
                              tracePath.value_or(""));
}
}  // namespace

int RunSim(const Args& args) {
    CommandLine line(SimTable(), args);
    if (line.done())
        return line.exitCode();
    // Comes before the branch to RunSimReplay, so --verbose holds for a replayed run too.
    Log::SetVerbose(line.Has("--verbose"));
    // With an empty list this refuses only --replay-anyway without --replay. The options that
    // clash with --replay are checked in RunSimReplay.
    if (!NoneBesideReplay(line, {}))
        return line.exitCode();
    if (const std::optional<std::string> replay = line.Value("--replay"))
        return RunSimReplay(line, *replay);
    // The table caps --frames at 100,000,000 and --levels at 100,000, so the casts to int lose
    // nothing.
    const int frames = static_cast<int>(line.Integer("--frames", 600));
    const bool autoplay = line.Has("--autoplay");
    const int levels = static_cast<int>(line.Integer("--levels", 1));
    // --levels alone is enough. With --until-end alone, `levels` keeps its default of 1, so the
    // run stops after the first level that ends.
    const bool untilEnd = line.Has("--until-end") || line.Has("--levels");
    // These combinations are refused before any file is opened or the engine exists, so a
    // contradictory command line leaves nothing behind.
    if (untilEnd && line.Has("--frames"))
        return line.Fail("--frames and --until-end both say when to stop; give one");
    if (line.Has("--max-seconds") && !untilEnd)
        return line.Fail("--max-seconds bounds a level of --until-end or --levels; give one");
    if (line.Has("--skill") && !autoplay)
        return line.Fail("--skill says how well --autoplay plays; give --autoplay too");
    if (line.Has("--memory") && !line.Has("--levels"))
        return line.Fail("--memory reports after level 2 of --levels; give --levels too");
    const double frameTime = line.Number("--frame-time", 1.0 / 60.0);
    std::optional<int> level;
    std::optional<std::string> scene;
    if (!ReadStartOptions(line, level, scene))
        return line.exitCode();
    const std::string contentDirectory = ContentDirectory(line);
    // Gives the save cipher its key text, so it has to come before the file prefs store is
    // installed and the saved progress is read.
    if (!LoadSaveSettings("sim", contentDirectory))
        return 1;

    // A script or a trace file the run cannot use is refused as a bad command line is.
    std::optional<InputScript> script;
    if (const std::optional<std::string> input = line.Value("--input")) {
        std::string why;
        script = InputScript::Load(*input, &why);
        if (!script)
            return line.Fail(why);
    }
    const std::optional<std::string> tracePath = line.Value("--trace");
    std::optional<vexoEventSystem::EventTraceFile> trace;
    // The trace is declared before the engine, so it is destroyed after it and the sink's pointer
    // stays valid for as long as the engine lives.
    if (!OpenTrace(line, trace))
        return line.exitCode();
    std::string why;
    if (const auto record = line.Value("--record"); record && !CanWriteReplay(*record, why))
        return line.Fail(why);

    EngineConfig config;
    // The one seed serves three places: the engine, the autoplayer's settings and the header of a
    // recording.
    config.randomSeed = static_cast<uint64_t>(line.Integer("--seed", 1));
    if (!CheckGameContent(contentDirectory))
        return 1;
    Engine engine(config);
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    // Must be in place before StartSceneIndex, which without --level or --scene goes by the saved
    // progress, and before RecordingHeader, which copies the store's values.
    InstallFilePrefsStore(engine, DataDirectory(line));
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    // Comes after the content is installed, because a scene given by name is looked up in the
    // build list.
    const std::optional<int> start = StartSceneIndex(engine, level, scene, why);
    if (!start)
        return line.Fail(why);

    // Stays null without --until-end or --levels, and that later selects the loop that runs a
    // fixed number of frames.
    LevelOutcome* outcome = nullptr;
    if (untilEnd)
        outcome = &engine.AddService<LevelOutcome>();
    const auto settingsSkill = static_cast<float>(line.Number("--skill", 1.0));
    // Added for --until-end even without --autoplay: playsMiner is then false, and the service is
    // there for the start panel, which has to be tapped before the level's clock runs.
    if (autoplay || untilEnd) {
        Autoplayer::Settings settings;
        settings.skill = settingsSkill;
        settings.seed = config.randomSeed;
        settings.playsMiner = autoplay;
        engine.AddService<Autoplayer>(platform.input, settings);
    }

    int64_t run = frames;
    if (script) {
        // The script's last frame plus 180, but never below the default of 600. A script ending at
        // frame 1000 runs 1180 frames; one ending at frame 200 gives 380, which is raised to 600.
        // An explicit --frames is left as given.
        if (!line.Has("--frames") && !untilEnd)
            run = std::clamp<int64_t>(script->LastFrame(frameTime) + 180, run, kMaxFrames);
        // Inputs after the last frame never happen; until the end, that is a level's limit.
        script->Feed(platform.input, frameTime,
                     {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                     untilEnd ? InputScript::kMaxFrames : run);
    }
    CrashKeyForTests::InstallIfAsked(engine);
    // The recorder takes what reaches the input backend from here on, the autoplayer's and the
    // script's fingers alike; a crash leaves what it has in the data folder.
    const std::optional<std::string> recordPath = line.Value("--record");
    ReplayRecorder* recorder = nullptr;
    std::optional<CrashReplay::Guard> crashGuard;
    if (recordPath) {
        // Made before the start scene loads, so the header holds the saved progress and screen the
        // run begins with. The skill is recorded only with --autoplay, and its absence is what
        // marks a run as played by a person or a script.
        recorder = &engine.AddService<ReplayRecorder>(
            RecordingHeader("sim", engine, config.randomSeed, frameTime, *start,
                            autoplay ? std::optional<float>(settingsSkill) : std::nullopt),
            kRecordCapacity);
        recorder->Attach(*engine.GetService<InputService>());
        // The guard refers to the recorder, so it comes after it, and it is in force before the
        // first scene loads.
        crashGuard.emplace(*recorder, DataDirectory(line), "tracklayer sim");
    }
    // Set before LoadStartScene, so the events of loading are in the trace, as they are when a
    // replay is traced.
    if (trace)
        vexoEventSystem::EventTrace::SetSink(&*trace);
    LoadStartScene(engine, *start);
    int status = 0;
    std::vector<std::string> results;
    if (outcome != nullptr) {
        status =
            RunUntilEnd(engine, *outcome, frameTime, levels, line.Number("--max-seconds", 600.0),
                        line.Has("--memory"), trace ? &*trace : nullptr, recorder, results);
    } else {
        // A trace that has failed ends the run early, as in RunUntilEnd; the failure is reported
        // below, when the trace is closed.
        for (int64_t i = 0; i < run && !(trace && trace->failed()); ++i) {
            if (recorder != nullptr)
                recorder->BeginFrame();
            engine.Step(frameTime);
        }
    }
    // Detached before Close, so that events raised afterwards, such as during the engine's
    // teardown, do not go to a closed file.
    vexoEventSystem::EventTrace::SetSink(nullptr);
    if (trace && !trace->Close()) {
        std::fprintf(stderr, "tracklayer sim: writing the trace to %s failed after %d events: %s\n",
                     tracePath->c_str(), trace->linesWritten(), trace->error().c_str());
        return 1;
    }
    if (recorder != nullptr) {
        // The run is over, so the crash guard is dropped before the recorder writes the finished
        // replay.
        crashGuard.reset();
        // The ending is stored with the replay so that the timeout can be repeated:
        // PlayReplayHeadless returns 3 when it reads "timeout", and 0 for the empty ending.
        if (!recorder->Write(*recordPath, status == 3 ? "timeout" : "", &why)) {
            std::fprintf(stderr, "tracklayer sim: %s\n", why.c_str());
            return 1;
        }
    }
    std::printf("sim: ran %d frames (%.2f s of game time) in scene %d \"%s\"\n",
                engine.frameCount(), engine.time(), engine.activeSceneIndex(),
                SceneManager::activeSceneName().c_str());
    if (recorder != nullptr)
        std::printf("sim: recorded the run to %s\n", recordPath->c_str());
    if (trace)
        std::printf("sim: wrote %d events to %s\n", trace->linesWritten(), tracePath->c_str());
    // PrintMemory lists the pools as well, so PrintPoolStats runs only without --memory and the
    // pools are not printed twice.
    if (line.Has("--memory"))
        PrintMemory("at the end");
    else
        PrintPoolStats();
    // The result lines come last, each followed by its level's stats lines.
    for (const std::string& result : results)
        std::printf("%s\n", result.c_str());
    return status;
}
