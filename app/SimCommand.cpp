// tracklayer sim: the game without a window, on a simulated clock.
#include <cstdio>

#include "ArgParser.h"
#include "BuildList.h"
#include "Commands.h"
#include "Saves.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"

int RunSim(const Args& args) {
    ArgParser p("sim", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        std::printf(
            "Usage: tracklayer sim [--frames N] [--frame-time SECONDS] [--seed N] [--level INDEX]\n"
            "                      [--content DIR] [--data-dir DIR]\n"
            "\n"
            "Runs the game headless, as fast as the CPU allows, on a simulated clock: every frame\n"
            "advances time by the same amount, so the same options always give the same run.\n"
            "\n"
            "  --frames N            frames to run (default 600, ten seconds at 60 fps)\n"
            "  --frame-time SECONDS  simulated time per frame (default 0.0166667)\n"
            "  --seed N              seed of the engine's random generator (default 1)\n"
            "  --level INDEX         build index of the scene to start in (default 0)\n"
            "  --content DIR         the content folder (default ./content, else the source "
            "tree's)\n"
            "%s",
            kDataDirHelp);
        return 0;
    }
    const int frames = p.Number<int>("--frames", 600);
    const double frameTime = p.Number<double>("--frame-time", 1.0 / 60.0);
    const auto seed = p.Number<unsigned long long>("--seed", 1);
    const int level = p.Number<int>("--level", 0);
    const auto contentOption = p.Value("--content");
    const std::string contentDirectory =
        contentOption ? std::string(*contentOption) : DefaultContentDirectory();
    const std::filesystem::path dataDir = DataDirectory(p);
    if (frames < 0)
        p.Fail("--frames must not be negative");
    if (frameTime <= 0.0)
        p.Fail("--frame-time must be positive");
    if (!p.Ok())
        return 2;
    if (!LoadSaveSettings("sim", contentDirectory))
        return 1;

    EngineConfig config;
    config.randomSeed = seed;
    if (!CheckGameContent(contentDirectory))
        return 1;
    Engine engine(config);
    InstallHeadlessPlatform(engine);
    InstallFilePrefsStore(engine, dataDir);
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    if (level < 0 || level >= static_cast<int>(engine.buildList().size())) {
        std::fprintf(stderr, "tracklayer sim: no scene with build index %d (the build has %zu)\n",
                     level, engine.buildList().size());
        return 2;
    }
    engine.LoadScene(level);
    engine.RunFrames(frames, frameTime);
    std::printf("sim: ran %d frames (%.2f s of game time) in scene %d \"%s\"\n",
                engine.frameCount(), engine.time(), engine.activeSceneIndex(),
                SceneManager::activeSceneName().c_str());
    return 0;
}
