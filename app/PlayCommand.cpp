// tracklayer play: the game in a window.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PoolStats.h"
#include "Saves.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/render/RenderCheckScene.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlWindow.h"

namespace {
const CommandSpec& PlaySpec() {
    static const CommandSpec spec{
        "play",
        "Opens the game window (540 x 960, resizable) on the first scene of the build list.\n"
        "Mouse or touch plays; the arrow keys move the on-screen joystick like a finger.",
        {
            IntegerOption("--level", "INDEX", 0, 1'000'000,
                          "open the scene with this build index directly"),
            FlagOption("--stats", "show frame time, draw calls and the object pools on screen"),
            PathOption("--screenshot", ValueKind::File, "FILE",
                       "render N frames on a fixed clock, write the last as PNG, exit"),
            IntegerOption("--frames", "N", 1, 100'000'000,
                          "frames before the screenshot (default 60)"),
            FlagOption("--render-check", "open the renderer's own test scene instead of the game"),
            IntegerOption("--seed", "N", 0, std::numeric_limits<int64_t>::max(),
                          "seed of the engine's random generator (default 1)"),
            ContentOption(),
            DataDirOption(),
        },
        {},
        {},
    };
    return spec;
}
}  // namespace

int RunPlay(const Args& args) {
    CommandLine line(PlaySpec(), args);
    if (line.done())
        return line.exitCode();
    const int level = static_cast<int>(line.Integer("--level", 0));
    const bool stats = line.Has("--stats");
    const std::optional<std::string> screenshot = line.Value("--screenshot");
    const int frames = static_cast<int>(line.Integer("--frames", 60));
    const bool renderCheck = line.Has("--render-check");
    const auto seed = static_cast<uint64_t>(line.Integer("--seed", 1));
    const std::string contentDirectory = ContentDirectory(line);
    const std::filesystem::path dataDir = DataDirectory(line);
    if (line.Has("--frames") && !screenshot)
        return line.Fail("--frames counts the frames before --screenshot; give both");

    std::string why;
    if (!SdlWindow::DisplayAvailable(&why)) {
        std::fprintf(stderr,
                     "tracklayer play: no display to open a window on (%s); run 'tracklayer sim' "
                     "for the headless game.\n",
                     why.c_str());
        return 1;
    }

    // The renderer's own scene needs no game content.
    if (!renderCheck) {
        if (!LoadSaveSettings("play", contentDirectory))
            return 1;
        if (!CheckGameContent(contentDirectory))
            return 1;
    }
    EngineConfig config;
    config.randomSeed = seed;
    Engine engine(config);
    // A phone's rate until the game asks for another.
    engine.SetTargetFrameRate(60);
    WindowOptions options;
    options.showStats = stats;
    SdlWindow* window = InstallSdlWindow(engine, options, &why);
    if (window == nullptr) {
        std::fprintf(stderr, "tracklayer play: %s\n", why.c_str());
        return 1;
    }
    // A screenshot run stays silent: it is made on build machines, often without a sound card.
    InstallWindowPlatform(engine, *window, /*withSound=*/!screenshot);
    if (stats)
        AddPoolStatsOverlay(*window);
    if (renderCheck) {
        engine.SetBuildList({RenderCheckScene()});
    } else {
        InstallFilePrefsStore(engine, dataDir);
        if (!InstallGameContent(engine, contentDirectory))
            return 1;
    }

    const int scenes = static_cast<int>(engine.buildList().size());
    if (level < 0 || level >= scenes) {
        return line.Fail("no scene with build index " + std::to_string(level) + " (the build has " +
                         std::to_string(scenes) + ", 0 to " + std::to_string(scenes - 1) + ")");
    }
    engine.LoadScene(level);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const double fixedFrame = 1.0 / 60.0;
    while (!window->quitRequested()) {
        window->PumpEvents();
        if (screenshot && engine.frameCount() + 1 == frames)
            window->RequestCapture(*screenshot);
        const auto now = Clock::now();
        // A screenshot runs on a fixed clock, so the picture does not depend on the machine.
        const double dt =
            screenshot ? fixedFrame : std::chrono::duration<double>(now - last).count();
        last = now;
        engine.Step(dt);
        if (screenshot && window->captured()) {
            if (!window->captureError().empty()) {
                std::fprintf(stderr, "tracklayer play: %s\n", window->captureError().c_str());
                return 1;
            }
            std::printf("play: wrote %s after %d frames\n", screenshot->c_str(),
                        engine.frameCount());
            return 0;
        }
        if (!screenshot)
            window->PaceFrame();
    }
    return 0;
}
