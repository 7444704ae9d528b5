// tracklayer play: the game in a window.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PoolStats.h"
#include "Saves.h"
#include "crew/Autoplayer.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/render/RenderCheckScene.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/Screen.h"

namespace {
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
            FlagOption("--render-check", "open the renderer's own test scene instead of the game"),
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
            ContentOption(),
            DataDirOption(),
        },
        {},
        {},
    };
    return table;
}
}  // namespace

int RunPlay(const Args& args) {
    CommandLine line(PlayTable(), args);
    if (line.done())
        return line.exitCode();
    std::optional<int> level;
    std::optional<std::string> scene;
    if (!ReadStartOptions(line, level, scene))
        return line.exitCode();
    const bool stats = line.Has("--stats");
    const std::optional<std::string> screenshot = line.Value("--screenshot");
    const int frames = static_cast<int>(line.Integer("--frames", 60));
    const bool renderCheck = line.Has("--render-check");
    const auto seed = static_cast<uint64_t>(line.Integer("--seed", 1));
    const std::string contentDirectory = ContentDirectory(line);
    const std::filesystem::path dataDir = DataDirectory(line);
    const bool autoplay = line.Has("--autoplay");
    if (line.Has("--skill") && !autoplay)
        return line.Fail("--skill says how well --autoplay plays; give --autoplay too");
    if (line.Has("--frames") && !screenshot)
        return line.Fail("--frames counts the frames before --screenshot; give both");
    if (line.Has("--safe-area") && line.Has("--phone"))
        return line.Fail("--safe-area and --phone both set the safe area; give one");
    WindowOptions options;
    options.showStats = stats;
    // A player who looks away finds the game waiting; a screenshot run never waits.
    options.pauseWhenHidden = options.pauseWhenUnfocused = !screenshot;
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
    if (options.safeAreaInsets.top + options.safeAreaInsets.bottom >= options.height ||
        options.safeAreaInsets.left + options.safeAreaInsets.right >= options.width) {
        return line.Fail("--safe-area leaves nothing of a " + std::to_string(options.width) + "x" +
                         std::to_string(options.height) + " window");
    }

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
    SdlWindow* window = InstallSdlWindow(engine, options, &why);
    if (window == nullptr) {
        std::fprintf(stderr, "tracklayer play: %s\n", why.c_str());
        return 1;
    }
    const double fixedFrame = 1.0 / 60.0;
    std::unique_ptr<HeadlessInput> scripted;
    if (const std::optional<std::string> input = line.Value("--input")) {
        const std::optional<InputScript> script = InputScript::Load(*input, &why);
        if (!script) {
            std::fprintf(stderr, "tracklayer play: %s\n", why.c_str());
            return 1;
        }
        scripted = std::make_unique<HeadlessInput>();
        script->Feed(*scripted, fixedFrame, window->drawableSize());
    }
    if (autoplay && !scripted)
        scripted = std::make_unique<HeadlessInput>();
    HeadlessInput* autoplayInput = autoplay ? scripted.get() : nullptr;
    // A screenshot run stays silent: it is made on build machines, often without a sound card.
    InstallWindowPlatform(engine, *window, /*withSound=*/!screenshot, std::move(scripted));
    if (autoplayInput != nullptr) {
        Autoplayer::Settings settings;
        settings.skill = static_cast<float>(line.Number("--skill", 1.0));
        settings.seed = seed;
        engine.AddService<Autoplayer>(*autoplayInput, settings);
    }
    if (stats)
        AddPoolStatsOverlay(*window);
    if (renderCheck) {
        engine.SetBuildList({RenderCheckScene()});
    } else {
        InstallFilePrefsStore(engine, dataDir);
        if (!InstallGameContent(engine, contentDirectory))
            return 1;
    }

    const std::optional<int> start = StartSceneIndex(engine, level, scene, why);
    if (!start)
        return line.Fail(why);
    if (renderCheck)
        engine.LoadScene(*start);
    else
        LoadStartScene(engine, *start);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!window->quitRequested()) {
        window->PumpEvents();
        if (screenshot && engine.frameCount() + 1 == frames)
            window->RequestCapture(*screenshot);
        const auto now = Clock::now();
        if (window->paused()) {
            window->DrawPaused();
            window->PaceFrame();
            last = now;
            continue;
        }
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
