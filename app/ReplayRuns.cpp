/*
 * Plays recorded runs back and supplies what sim and play need to record them. A replay passes
 * through OpenReplay, which refuses what cannot be played faithfully, then PrepareReplay, which
 * puts its saved progress and screen in place before a scene loads. From then on ReplayClock gives
 * the length of each frame, in rising order, while the recorded inputs are fed to the headless
 * input. ReplayResults watches the LevelOutcome after each step and keeps its lines until the run
 * is over, so they print together at the end.
 */
#include "ReplayRuns.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "BuildList.h"
#include "CommandLine.h"
#include "CrashKeyForTests.h"
#include "LevelOutcome.h"
#include "Saves.h"
#include "events/EventTrace.h"
#include "platform/PlatformSetup.h"
#include "platform/PrefsStore.h"
#include "platform/SceneGraph.h"
#include "platform/Version.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"

OptionRow RecordOption() {
    return PathOption("--record", ValueKind::File, "FILE",
                      "write the run as a replay: the version, seed and options that make it,\n"
                      "the content files it read and every input, frame by frame\n"
                      "(format: docs/replays.md)");
}

OptionRow ReplayOption(const char* alsoTakes) {
    return PathOption("--replay", ValueKind::InputFile, "FILE",
                      std::string("play a replay back: the same frames, inputs and results;\n") +
                          "beside it only " + alsoTakes);
}

OptionRow ReplayAnywayOption(const char* with) {
    return FlagOption("--replay-anyway",
                      std::string(with) +
                          ": play it even when the version or the content differs\n"
                          "from the recording's (a warning says what)");
}

bool NoneBesideReplay(CommandLine& line, const std::vector<const char*>& options) {
    // This check comes first because it concerns a line without --replay, which the next test lets
    // through. An empty `options` list therefore still catches a lone --replay-anyway.
    if (line.Has("--replay-anyway") && !line.Has("--replay")) {
        line.Fail("--replay-anyway goes with --replay");
        return false;
    }
    if (!line.Has("--replay"))
        return true;
    for (const char* option : options) {
        if (line.Has(option)) {
            line.Fail(std::string("--replay plays what the recording holds; give it without ") +
                      option);
            return false;
        }
    }
    return true;
}

Replay::Header RecordingHeader(std::string_view command, const Engine& engine, uint64_t seed,
                               double frameTime, int startIndex, std::optional<float> skill) {
    Replay::Header h;
    h.version = std::string(kGameVersion);
    h.recordedBy = std::string(command);
    h.seed = seed;
    h.frameTime = frameTime;
    h.startIndex = startIndex;
    // The sign is tested before the cast, since a negative index would turn into a huge size_t. An
    // index outside the build list leaves the name empty.
    if (startIndex >= 0 && static_cast<size_t>(startIndex) < engine.buildList().size())
        h.startName = engine.buildList()[static_cast<size_t>(startIndex)].name;
    h.autoplaySkill = skill;
    h.screen = Replay::ScreenState::Current();
    // A snapshot of the store at this moment: the prefs store must be installed before this call,
    // and the level must not have run yet, or the replay would begin from later progress.
    h.prefs = Replay::ReadPrefs(Prefs());
    return h;
}

std::optional<Replay> OpenReplay(CommandLine& line, const char* command, const std::string& path,
                                 const std::string& contentDirectory, bool anyway) {
    std::string why;
    std::optional<Replay> replay = Replay::Load(path, &why);
    if (!replay) {
        line.Fail(why);
        return std::nullopt;
    }
    // `anyway` does not help here: the inputs before that frame are gone, so there is no state to
    // start from.
    if (replay->droppedBefore() > 0) {
        line.Fail(path + ": it holds only the end of a long run, from frame " +
                  std::to_string(replay->droppedBefore()) +
                  " on (the window keeps the last levels), so it cannot be played from its start");
        return std::nullopt;
    }
    const std::vector<std::string> differences = replay->Differences(contentDirectory);
    if (differences.empty())
        return replay;
    std::string text;
    for (const std::string& d : differences)
        text += (text.empty() ? "" : "; ") + d;
    if (!anyway) {
        line.Fail(path + ": " + text + " (--replay-anyway plays it all the same)");
        return std::nullopt;
    }
    std::fprintf(stderr,
                 "tracklayer %s: warning: %s: %s; playing it anyway, it may part from the "
                 "recorded run\n",
                 command, path.c_str(), text.c_str());
    return replay;
}

void PrepareReplay(Engine& engine, const Replay& replay) {
    const std::shared_ptr<MemoryPrefsStore> store = InstallMemoryPrefsStore(engine);
    // Every value goes in before the flush and before any scene loads, so the start-up code finds
    // the progress the recording began with.
    for (const auto& [key, value] : replay.header().prefs)
        store->SetString(key, value);
    store->Flush();
    replay.header().screen.Apply();
}

double ReplayClock::BeginFrame(int64_t frame) {
    if (!_started) {
        _screen = _replay.header().screen;
        _started = true;
    }
    const auto& screens = _replay.screens();
    // Takes every change due by now, the last one winning. With changes at frames 5 and 9, frame 8
    // keeps the first and frame 9 moves to the second. The index only goes forward, so frames must
    // be asked for in rising order.
    while (_nextScreen < screens.size() && screens[_nextScreen].frame <= frame)
        _screen = screens[_nextScreen++].screen;
    // Compared with the screen as it is, not with the last one applied, so a change made from
    // outside since the previous frame is undone too.
    if (!(Replay::ScreenState::Current() == _screen))
        _screen.Apply();
    const auto& ticks = _replay.ticks();
    // Stops at an entry for this very frame, which the next statement reads. An entry of 3 ticks
    // at frame 7 makes frame 7 last three frame times; frame 8 steps past it and lasts one.
    while (_nextTicks < ticks.size() && ticks[_nextTicks].frame < frame)
        ++_nextTicks;
    const int n =
        _nextTicks < ticks.size() && ticks[_nextTicks].frame == frame ? ticks[_nextTicks].ticks : 1;
    return _replay.header().frameTime * n;
}

int PlayReplayHeadless(const char* who, const Replay& replay, const std::string& contentDirectory,
                       vexoEventSystem::EventTraceFile* trace, const std::string& tracePath) {
    if (!LoadSaveSettings(who, contentDirectory) || !CheckGameContent(contentDirectory))
        return 1;
    EngineConfig config;
    config.randomSeed = replay.header().seed;
    Engine engine(config);
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    PrepareReplay(engine, replay);
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    // The cast makes a negative index huge, so this one test refuses it as well. It has to follow
    // InstallGameContent, which can still fail before the build list matters.
    if (static_cast<size_t>(replay.header().startIndex) >= engine.buildList().size()) {
        std::fprintf(stderr,
                     "tracklayer %s: the replay starts in scene %d, which this build has not\n",
                     who, replay.header().startIndex);
        return 1;
    }
    const LevelOutcome& outcome = engine.AddService<LevelOutcome>();
    CrashKeyForTests::InstallIfAsked(engine);
    const Replay::ScreenState& screen = replay.header().screen;
    replay.inputs().Feed(platform.input, replay.header().frameTime,
                         {static_cast<float>(screen.width), static_cast<float>(screen.height)},
                         replay.frames());
    // Set before the start scene loads, so events raised while loading are traced too.
    if (trace != nullptr)
        vexoEventSystem::EventTrace::SetSink(trace);
    LoadStartScene(engine, replay.header().startIndex);
    ReplayClock clock(replay);
    ReplayResults results;
    for (int64_t frame = 1; frame <= replay.frames(); ++frame) {
        if (trace != nullptr && trace->failed())
            break;
        // BeginFrame runs before Step, as its argument, so the recorded screen is in place when
        // the frame is played.
        engine.Step(clock.BeginFrame(frame));
        results.AfterFrame(engine, outcome);
    }
    // Detached before the file is closed, so nothing raised later, such as while the engine is
    // torn down, reaches a closed trace.
    vexoEventSystem::EventTrace::SetSink(nullptr);
    const bool timedOut = replay.ending() == "timeout";
    results.AtEnd(engine, outcome, timedOut);
    if (trace != nullptr && !trace->Close()) {
        std::fprintf(stderr, "tracklayer %s: writing the trace to %s failed after %d events: %s\n",
                     who, tracePath.c_str(), trace->linesWritten(), trace->error().c_str());
        return 1;
    }
    std::printf("%s: replayed %d frames (%.2f s of game time) in scene %d \"%s\"\n", who,
                engine.frameCount(), engine.time(), engine.activeSceneIndex(),
                SceneManager::activeSceneName().c_str());
    results.Print();
    return timedOut ? 3 : 0;
}

bool CanWriteReplay(const std::string& path, std::string& why) {
    // The probe stands beside the target, so the folder is tried while a replay already at `path`
    // keeps its contents.
    const std::string probe = path + ".part";
    std::FILE* file = std::fopen(probe.c_str(), "w");
    if (file == nullptr) {
        why = "cannot write the replay to " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

void ReplayResults::AfterFrame(const Engine& engine, const LevelOutcome& outcome) {
    const bool decided = outcome.isLevel() && outcome.result() != LevelOutcome::Result::Playing;
    // A level stays decided for many frames while its end panel shows. Remembering the load count
    // gives one line per load, and a retry of the same level counts as a new load.
    if (decided && _reportedLoad != outcome.levelsLoaded()) {
        _reportedLoad = outcome.levelsLoaded();
        _lines.push_back(outcome.Line(engine, false));
    }
}

void ReplayResults::AtEnd(const Engine& engine, const LevelOutcome& outcome, bool timedOut) {
    // A level that AfterFrame has already reported gets no second line here.
    if (outcome.isLevel() && _reportedLoad != outcome.levelsLoaded())
        _lines.push_back(outcome.Line(engine, timedOut ? "timeout" : "unfinished"));
}

void ReplayResults::Print() const {
    for (const std::string& line : _lines)
        std::printf("%s\n", line.c_str());
}
