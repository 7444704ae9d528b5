// tracklayer play: the game in a window.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ArgParser.h"
#include "BuildList.h"
#include "Commands.h"
#include "Saves.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/render/RenderCheckScene.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlWindow.h"

int RunPlay(const Args& args) {
    ArgParser p("play", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        std::printf(
            "Usage: tracklayer play [--level INDEX | --scene NAME] [--stats] [--input FILE]\n"
            "                       [--screenshot FILE [--frames N]] [--render-check] [--seed N]\n"
            "                       [--content DIR] [--data-dir DIR]\n"
            "\n"
            "Opens the game window (540 x 960, resizable) on the first scene of the build list.\n"
            "Mouse or touch plays; the arrow keys move the on-screen joystick like a finger.\n"
            "\n"
            "  --level INDEX         open the scene with this build index once start-up has run\n"
            "                        (a level's index is its level ID)\n"
            "  --scene NAME          the same, by the scene's name in the build list\n"
            "  --input FILE          also replay timed taps, drags and keys (docs/input.md)\n"
            "  --stats               show frame time and draw calls on screen\n"
            "  --screenshot FILE     render N frames on a fixed clock, write the last as PNG, "
            "exit\n"
            "  --frames N            frames before the screenshot (default 60)\n"
            "  --render-check        open the renderer's own test scene instead of the game\n"
            "  --seed N              seed of the engine's random generator (default 1)\n"
            "  --content DIR         the content folder (default ./content, else the source "
            "tree's)\n"
            "%s",
            kDataDirHelp);
        return 0;
    }
    const auto levelOption = p.Value("--level");
    const int level = p.Number<int>("--level", 0);
    const auto sceneOption = p.Value("--scene");
    const auto inputOption = p.Value("--input");
    const bool stats = p.Flag("--stats");
    const auto screenshot = p.Value("--screenshot");
    const int frames = p.Number<int>("--frames", 60);
    const bool renderCheck = p.Flag("--render-check");
    const auto seed = p.Number<unsigned long long>("--seed", 1);
    const auto contentOption = p.Value("--content");
    const std::string contentDirectory =
        contentOption ? std::string(*contentOption) : DefaultContentDirectory();
    const std::filesystem::path dataDir = DataDirectory(p);
    if (frames < 1)
        p.Fail("--frames must be at least 1");
    if (levelOption && sceneOption)
        p.Fail("give --level or --scene, not both");
    if (!p.Ok())
        return 2;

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
    const double fixedFrame = 1.0 / 60.0;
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
    std::unique_ptr<HeadlessInput> scripted;
    std::optional<InputScript> script;
    if (inputOption) {
        script = InputScript::Load(std::string(*inputOption), &why);
        if (!script) {
            std::fprintf(stderr, "tracklayer play: %s\n", why.c_str());
            return 1;
        }
        scripted = std::make_unique<HeadlessInput>();
        const Vec2 drawable = window->drawableSize();
        script->Feed(*scripted, fixedFrame, drawable);
    }
    // A screenshot run stays silent: it is made on build machines, often without a sound card.
    InstallWindowPlatform(engine, *window, /*withSound=*/!screenshot, std::move(scripted));
    if (renderCheck) {
        engine.SetBuildList({RenderCheckScene()});
    } else {
        InstallFilePrefsStore(engine, dataDir);
        if (!InstallGameContent(engine, contentDirectory))
            return 1;
    }

    const std::optional<int> start = StartSceneIndex(
        "play", engine, levelOption ? std::optional<int>(level) : std::nullopt, sceneOption);
    if (!start)
        return 2;
    if (renderCheck)
        engine.LoadScene(*start);
    else
        LoadStartScene(engine, *start);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!window->quitRequested()) {
        window->PumpEvents();
        if (screenshot && engine.frameCount() + 1 == frames)
            window->RequestCapture(std::string(*screenshot));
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
            std::printf("play: wrote %.*s after %d frames\n", static_cast<int>(screenshot->size()),
                        screenshot->data(), engine.frameCount());
            return 0;
        }
        if (!screenshot)
            window->PaceFrame();
    }
    return 0;
}
