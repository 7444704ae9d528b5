// tracklayer sim: the game without a window, on a simulated clock.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PoolStats.h"
#include "Saves.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"

namespace {
const CommandSpec& SimSpec() {
    static const CommandSpec spec{
        "sim",
        "Runs the game headless, as fast as the CPU allows, on a simulated clock: every frame\n"
        "advances time by the same amount, so the same options always give the same run.",
        {
            IntegerOption("--frames", "N", 1, 100'000'000,
                          "frames to run (default 600, ten seconds at 60 fps)"),
            NumberOption("--frame-time", "SECONDS", 0.0001, 1.0,
                         "simulated time per frame (default 0.0166667)"),
            IntegerOption("--seed", "N", 0, std::numeric_limits<int64_t>::max(),
                          "seed of the engine's random generator (default 1)"),
            IntegerOption("--level", "INDEX", 0, 1'000'000,
                          "build index of the scene to start in (default 0)"),
            ContentOption(),
            DataDirOption(),
        },
        {},
        {},
    };
    return spec;
}
}  // namespace

int RunSim(const Args& args) {
    CommandLine line(SimSpec(), args);
    if (line.done())
        return line.exitCode();
    const int frames = static_cast<int>(line.Integer("--frames", 600));
    const double frameTime = line.Number("--frame-time", 1.0 / 60.0);
    const int level = static_cast<int>(line.Integer("--level", 0));
    const std::string contentDirectory = ContentDirectory(line);
    if (!LoadSaveSettings("sim", contentDirectory))
        return 1;

    EngineConfig config;
    config.randomSeed = static_cast<uint64_t>(line.Integer("--seed", 1));
    if (!CheckGameContent(contentDirectory))
        return 1;
    Engine engine(config);
    InstallHeadlessPlatform(engine);
    InstallFilePrefsStore(engine, DataDirectory(line));
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    const int scenes = static_cast<int>(engine.buildList().size());
    if (level >= scenes) {
        return line.Fail("no scene with build index " + std::to_string(level) + " (the build has " +
                         std::to_string(scenes) + ", 0 to " + std::to_string(scenes - 1) + ")");
    }
    engine.LoadScene(level);
    engine.RunFrames(frames, frameTime);
    std::printf("sim: ran %d frames (%.2f s of game time) in scene %d \"%s\"\n",
                engine.frameCount(), engine.time(), engine.activeSceneIndex(),
                SceneManager::activeSceneName().c_str());
    PrintPoolStats();
    return 0;
}
