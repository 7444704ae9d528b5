// tracklayer sim: the game without a window, on a simulated clock.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "ArgParser.h"
#include "BuildList.h"
#include "Commands.h"
#include "Saves.h"
#include "events/EventTrace.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/InputScript.h"
#include "platform/ui/Screen.h"

int RunSim(const Args& args) {
    ArgParser p("sim", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        std::printf(
            "Usage: tracklayer sim [--frames N] [--frame-time SECONDS] [--seed N]\n"
            "                      [--level INDEX | --scene NAME] [--input FILE] [--trace FILE]\n"
            "                      [--content DIR] [--data-dir DIR]\n"
            "\n"
            "Runs the game headless, as fast as the CPU allows, on a simulated clock: every frame\n"
            "advances time by the same amount, so the same options always give the same run.\n"
            "The start-up scene always runs first; --level or --scene then opens that scene.\n"
            "\n"
            "  --frames N            frames to run (default 600, ten seconds at 60 fps, or the\n"
            "                        input script's length and three seconds more if longer)\n"
            "  --frame-time SECONDS  simulated time per frame (default 0.0166667)\n"
            "  --seed N              seed of the engine's random generator (default 1)\n"
            "  --level INDEX         build index of the scene to open (a level's index is its\n"
            "                        level ID; default: the level the saved progress asks for)\n"
            "  --scene NAME          the same, by the scene's name in the build list\n"
            "  --input FILE          timed taps, drags and keys fed as a finger and a keyboard\n"
            "                        would (format: docs/input.md)\n"
            "  --trace FILE          write one JSON line per event raised (format: docs/events.md)\n"
            "  --content DIR         the content folder (default ./content, else the source "
            "tree's)\n"
            "%s",
            kDataDirHelp);
        return 0;
    }
    const auto framesOption = p.Value("--frames");
    const int frames = p.Number<int>("--frames", 600);
    const double frameTime = p.Number<double>("--frame-time", 1.0 / 60.0);
    const auto seed = p.Number<unsigned long long>("--seed", 1);
    const auto levelOption = p.Value("--level");
    const int level = p.Number<int>("--level", 0);
    const auto sceneOption = p.Value("--scene");
    const auto inputOption = p.Value("--input");
    const auto traceOption = p.Value("--trace");
    const auto contentOption = p.Value("--content");
    const std::string contentDirectory =
        contentOption ? std::string(*contentOption) : DefaultContentDirectory();
    const std::filesystem::path dataDir = DataDirectory(p);
    if (frames < 0)
        p.Fail("--frames must not be negative");
    if (frameTime <= 0.0)
        p.Fail("--frame-time must be positive");
    if (levelOption && sceneOption)
        p.Fail("give --level or --scene, not both");
    if (!p.Ok())
        return 2;
    if (!LoadSaveSettings("sim", contentDirectory))
        return 1;

    std::optional<InputScript> script;
    if (inputOption) {
        std::string why;
        script = InputScript::Load(std::string(*inputOption), &why);
        if (!script) {
            std::fprintf(stderr, "tracklayer sim: %s\n", why.c_str());
            return 1;
        }
    }
    std::optional<vexoEventSystem::EventTraceFile> trace;
    if (traceOption) {
        trace.emplace(std::string(*traceOption));
        if (!trace->isOpen()) {
            std::fprintf(stderr, "tracklayer sim: cannot write the trace to %.*s\n",
                         static_cast<int>(traceOption->size()), traceOption->data());
            return 1;
        }
    }

    EngineConfig config;
    config.randomSeed = seed;
    if (!CheckGameContent(contentDirectory))
        return 1;
    Engine engine(config);
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    InstallFilePrefsStore(engine, dataDir);
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    const std::optional<int> start = StartSceneIndex(
        "sim", engine, levelOption ? std::optional<int>(level) : std::nullopt, sceneOption);
    if (!start)
        return 2;

    int run = frames;
    if (script) {
        script->Feed(platform.input, frameTime,
                     {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
        if (!framesOption)
            run = std::max(run, script->LastFrame(frameTime) + 180);
    }
    if (trace)
        vexoEventSystem::EventTrace::SetSink(&*trace);
    LoadStartScene(engine, *start);
    engine.RunFrames(run, frameTime);
    vexoEventSystem::EventTrace::SetSink(nullptr);
    std::printf("sim: ran %d frames (%.2f s of game time) in scene %d \"%s\"\n",
                engine.frameCount(), engine.time(), engine.activeSceneIndex(),
                SceneManager::activeSceneName().c_str());
    if (trace) {
        std::printf("sim: wrote %d events to %.*s\n", trace->linesWritten(),
                    static_cast<int>(traceOption->size()), traceOption->data());
    }
    return 0;
}
