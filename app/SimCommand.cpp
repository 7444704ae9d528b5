// tracklayer sim: the game without a window, on a simulated clock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PoolStats.h"
#include "Saves.h"
#include "events/EventTrace.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/InputScript.h"
#include "platform/ui/Screen.h"

namespace {
const CommandTable& SimTable() {
    static const CommandTable table{
        "sim",
        "Runs the game headless, as fast as the CPU allows, on a simulated clock: every frame\n"
        "advances time by the same amount, so the same options always give the same run.\n"
        "The start-up scene always runs first; --level or --scene then opens that scene.",
        {
            IntegerOption("--frames", "N", 1, 100'000'000,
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
            ContentOption(),
            DataDirOption(),
        },
        {},
        {},
    };
    return table;
}
}  // namespace

int RunSim(const Args& args) {
    CommandLine line(SimTable(), args);
    if (line.done())
        return line.exitCode();
    // At most 100,000,000 by the table, so the value fits an int.
    const int frames = static_cast<int>(line.Integer("--frames", 600));
    const double frameTime = line.Number("--frame-time", 1.0 / 60.0);
    std::optional<int> level;
    std::optional<std::string> scene;
    if (!ReadStartOptions(line, level, scene))
        return line.exitCode();
    const std::string contentDirectory = ContentDirectory(line);
    if (!LoadSaveSettings("sim", contentDirectory))
        return 1;

    std::optional<InputScript> script;
    // The script and the trace are opened before the engine is built, so a bad path ends the
    // command early. The script comes first, so that a faulty one leaves the trace file untouched.
    if (const std::optional<std::string> input = line.Value("--input")) {
        std::string why;
        script = InputScript::Load(*input, &why);
        if (!script) {
            std::fprintf(stderr, "tracklayer sim: %s\n", why.c_str());
            return 1;
        }
    }
    const std::optional<std::string> tracePath = line.Value("--trace");
    // Lives at function level because the event sink below points into it for the whole run; it
    // stays empty without --trace.
    std::optional<vexoEventSystem::EventTraceFile> trace;
    if (tracePath) {
        trace.emplace(*tracePath);
        if (!trace->isOpen()) {
            std::fprintf(stderr, "tracklayer sim: cannot write the trace to %s\n",
                         tracePath->c_str());
            return 1;
        }
    }

    EngineConfig config;
    // The table refuses negative seeds, so the conversion to unsigned keeps the value.
    config.randomSeed = static_cast<uint64_t>(line.Integer("--seed", 1));
    if (!CheckGameContent(contentDirectory))
        return 1;
    Engine engine(config);
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    InstallFilePrefsStore(engine, DataDirectory(line));
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    std::string why;
    // Needs the content installed above, since the index or name is matched with the build list; a
    // scene that can't be found exits with 2, as other option faults do.
    const std::optional<int> start = StartSceneIndex(engine, level, scene, why);
    if (!start)
        return line.Fail(why);

    int run = frames;
    if (script) {
        // Fed in whole before the first frame, with the run's own frame time and the screen size
        // that holds once the headless platform is installed.
        script->Feed(platform.input, frameTime,
                     {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
        // Without --frames the run is stretched to 180 frames past the script's end, three seconds
        // at 60 fps. A script ending at frame 700 gives 880 frames; one ending at 300 gives 480,
        // so the default 600 stands. A given --frames is kept even if it cuts the script short.
        if (!line.Has("--frames"))
            run = std::max(run, script->LastFrame(frameTime) + 180);
    }
    // Set before the start scene is loaded, so that events raised during start-up are traced too.
    if (trace)
        vexoEventSystem::EventTrace::SetSink(&*trace);
    LoadStartScene(engine, *start);
    engine.RunFrames(run, frameTime);
    // Removed as soon as the run ends: the engine is destroyed after this, and events raised then
    // must not reach the file or change the count printed below. It also leaves no pointer to
    // trace behind.
    vexoEventSystem::EventTrace::SetSink(nullptr);
    // The figures are read back from the engine, so they show where the run really ended: the game
    // may have changed scenes since the start.
    std::printf("sim: ran %d frames (%.2f s of game time) in scene %d \"%s\"\n",
                engine.frameCount(), engine.time(), engine.activeSceneIndex(),
                SceneManager::activeSceneName().c_str());
    if (trace)
        std::printf("sim: wrote %d events to %s\n", trace->linesWritten(), tracePath->c_str());
    // Has to come while the engine still exists, because it reads the pool manager of the scene
    // that is open now.
    PrintPoolStats();
    return 0;
}
