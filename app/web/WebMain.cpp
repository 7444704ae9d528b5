// The game in a browser page: the web build's main(). The page's address carries sim's options
// (?level=3&autoplay&skill=0.6&seed=7&until-end, ?trace); the browser's animation frames drive
// the loop. See docs/web.md.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "LevelOutcome.h"
#include "Saves.h"
#include "tools/Autoplayer.h"
#include "crew/RailGatherer.h"
#include "events/EventTrace.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneGraph.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/Screen.h"
#include "platform/web/browser/Page.h"
#include "platform/web/browser/WebPlatform.h"

namespace {
const CommandTable& PageTable() {
    static const CommandTable table{
        "page",
        "The game in a browser page. Options come in the page's address, as sim takes them:\n"
        "index.html?level=3&autoplay&skill=0.6&seed=7&until-end",
        {
            IntegerOption("--level", "INDEX", 0, 1'000'000,
                          "open the scene with this build index once start-up has run"),
            TextOption("--scene", "NAME", "the same, by the scene's name in the build list"),
            FlagOption("--autoplay", "the computer plays the Blue miner, as a thumb would"),
            NumberOption("--skill", "LEVEL", 0, 1, "how well autoplay plays, 0 to 1 (default)"),
            IntegerOption("--seed", "N", 0, 1'000'000'000'000, "the engine's random seed"),
            FlagOption("--until-end",
                       "run on sim's fixed clock, as fast as the browser allows, until the\n"
                       "level's end panel shows; write sim's result line to #result"),
            NumberOption("--max-seconds", "SECONDS", 1, 1'000'000,
                         "with until-end: a level still running after this much game time is\n"
                         "a timeout (default 600)"),
            FlagOption("--trace", "write one JSON line per event raised to the console"),
            FlagOption("--stats", "show frame time and draw calls on screen"),
        },
        {},
        {},
    };
    return table;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "level=3&autoplay" as a command line: {"--level", "3", "--autoplay"}.
std::vector<std::string> QueryArguments(std::string_view query) {
    std::vector<std::string> args;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty())
            continue;
        const size_t equals = pair.find('=');
        args.push_back("--" + Unescape(pair.substr(0, equals)));
        if (equals != std::string_view::npos)
            args.push_back(Unescape(pair.substr(equals + 1)));
    }
    return args;
}

// The event trace on the console, one JSON line per raise as `sim --trace` writes them, and
// where the Blue miner is and what it carries: a line every half second and whenever its stack
// changes, {"frame":120,"time":1.98,"player":{"position":[0.5,0,-3.1],"stack":2}}.
class ConsoleTrace final : public vexoEventSystem::EventTraceSink {
public:
    explicit ConsoleTrace(const Engine& engine) : _engine(engine) {}

    void Raised(std::string_view eventName, const vexoEventSystem::TraceValue* values,
                int count) override {
        Page::ConsoleLog(vexoEventSystem::EventTrace::FormatLine(
            _engine.frameCount(), _engine.time(), eventName, values, count));
    }

    void AfterFrame() {
        const RailGatherer* miner = nullptr;
        for (const RailGatherer* g : FindObjectsOfType<RailGatherer>()) {
            if (g->sceneObject().CompareTag("Player")) {
                miner = g;
                break;
            }
        }
        if (miner == nullptr)
            return;
        const int stack = miner->StackSize();
        Page::SetValue("stack", stack);
        if (stack == _lastStack && _engine.frameCount() - _lastFrame < 30)
            return;
        _lastStack = stack;
        _lastFrame = _engine.frameCount();
        const Vec3 p = miner->sceneObject().position();
        char line[200];
        std::snprintf(line, sizeof line,
                      "{\"frame\":%d,\"time\":%.9g,\"player\":{\"position\":[%.4g,%.4g,%.4g],"
                      "\"stack\":%d}}",
                      _engine.frameCount(), _engine.time(), static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z), stack);
        Page::ConsoleLog(line);
    }

private:
    const Engine& _engine;
    int _lastStack = -1;
    int _lastFrame = -1000;
};

class WebGame {
public:
    // Null (the reason shown on the page) when the game cannot start.
    static std::unique_ptr<WebGame> Start();
    void Frame();

private:
    void StepFixedClock();
    void Report();
    void Stop(const std::string& line);

    std::unique_ptr<Engine> _engine;
    SdlWindow* _window = nullptr;
    SdlRenderService* _render = nullptr;
    LevelOutcome* _outcome = nullptr;
    std::unique_ptr<ConsoleTrace> _trace;
    double _maxSeconds = 600.0;
    double _lastFrameAt = 0.0;
    bool _stopped = false;
    bool _firstFrameMarked = false;
    bool _shownPaused = false;
    int _reportedScene = -1;
    Rect _reportedSafe;
    // Game frames stepped on the fixed clock; of those after the warm-up, how many and the
    // milliseconds they took, drawing left out.
    static constexpr int kWarmUpFrames = 600;
    int _logicFrames = 0;
    int _warmFrames = 0;
    double _warmMs = 0.0;
};

void Fail(const std::string& why) {
    Log::Error(why);
    Page::ShowResult("error: " + why);
}

std::unique_ptr<WebGame> WebGame::Start() {
    const std::vector<std::string> words = QueryArguments(Page::Query());
    const Args args(words.begin(), words.end());
    CommandLine line(PageTable(), args);
    if (line.done()) {
        Fail("the page's options are wrong (the console says why)");
        return nullptr;
    }
    std::optional<int> level;
    std::optional<std::string> scene;
    if (!ReadStartOptions(line, level, scene)) {
        Fail("give level or scene, not both");
        return nullptr;
    }
    const bool autoplay = line.Has("--autoplay");
    const bool untilEnd = line.Has("--until-end");
    if (line.Has("--skill") && !autoplay) {
        Fail("skill says how well autoplay plays; give autoplay too");
        return nullptr;
    }
    const std::string content = DefaultContentDirectory();
    if (!LoadSaveSettings("page", content) || !CheckGameContent(content)) {
        Fail("the game's content cannot be read (the console says why)");
        return nullptr;
    }

    auto game = std::make_unique<WebGame>();
    game->_maxSeconds = line.Number("--max-seconds", 600.0);
    EngineConfig config;
    config.randomSeed = static_cast<uint64_t>(line.Integer("--seed", 1));
    game->_engine = std::make_unique<Engine>(config);
    Engine& engine = *game->_engine;
    // The browser's animation frames set the rate.
    engine.SetTargetFrameRate(0);

    WindowOptions options;
    options.showStats = line.Has("--stats");
    options.dpi = static_cast<float>(96.0 * Page::DevicePixelRatio());
    options.systemInsets = [] { return Page::SafeAreaInsets(); };
    // A page in the background or a locked phone pauses; a page that merely lost the focus (a
    // click in the address bar) goes on.
    options.pauseWhenHidden = true;
    std::string why;
    game->_window = InstallSdlWindow(engine, options, &why);
    if (game->_window == nullptr) {
        Fail(why);
        return nullptr;
    }
    game->_render = engine.GetService<SdlRenderService>();
    std::unique_ptr<HeadlessInput> autoplayInput;
    if (autoplay || untilEnd)
        autoplayInput = std::make_unique<HeadlessInput>();
    HeadlessInput* autoplayer = autoplayInput.get();
    InstallWebPlatform(engine, *game->_window, std::move(autoplayInput));
    if (!InstallGameContent(engine, content)) {
        Fail("the build list cannot be read (the console says why)");
        return nullptr;
    }
    const std::optional<int> start = StartSceneIndex(engine, level, scene, why);
    if (!start) {
        Fail(why);
        return nullptr;
    }
    if (untilEnd)
        game->_outcome = &engine.AddService<LevelOutcome>();
    if (autoplayer != nullptr) {
        // As sim: until-end without autoplay only taps the start panel.
        Autoplayer::Settings settings;
        settings.skill = static_cast<float>(line.Number("--skill", 1.0));
        settings.seed = config.randomSeed;
        settings.playsMiner = autoplay;
        engine.AddService<Autoplayer>(*autoplayer, settings);
    }
    if (line.Has("--trace")) {
        game->_trace = std::make_unique<ConsoleTrace>(engine);
        vexoEventSystem::EventTrace::SetSink(game->_trace.get());
    }
    LoadStartScene(engine, *start);
    game->_lastFrameAt = Page::Now();
    return game;
}

void WebGame::Stop(const std::string& line) {
    _stopped = true;
    Page::ShowResult(line);
    vexoEventSystem::EventTrace::SetSink(nullptr);
    emscripten_cancel_main_loop();
}

void WebGame::StepFixedClock() {
    // sim's clock: every frame 1/60 s, as many frames as fit in a share of an animation frame,
    // drawing only the last. The logic's own cost is measured here, without the drawing.
    constexpr double kFrame = 1.0 / 60.0;
    constexpr double kBudgetMs = 12.0;
    const double began = Page::Now();
    // The browser compiles the hottest code a second time, optimised, once it has run a while:
    // the cost a frame is counted from then on.
    const bool warm = _logicFrames >= kWarmUpFrames;
    int frames = 0;
    bool ended = false;
    _render->SetDrawing(false);
    while (!ended && Page::Now() - began < kBudgetMs) {
        _engine->Step(kFrame);
        ++frames;
        if (_trace)
            _trace->AfterFrame();
        ended = (_outcome->isLevel() && _outcome->result() != LevelOutcome::Result::Playing) ||
                _outcome->TimedOut(*_engine, _maxSeconds);
    }
    _logicFrames += frames;
    if (warm) {
        _warmFrames += frames;
        _warmMs += Page::Now() - began;
    }
    _render->SetDrawing(true);
    _window->Draw();
    if (!ended)
        return;
    Page::SetValue("logicFrames", _warmFrames);
    Page::SetValue("logicMs", _warmMs);
    char cost[96];
    std::snprintf(cost, sizeof cost, "page: %d frames, logic %.1f us a frame after the first %d",
                  _logicFrames, _warmFrames > 0 ? _warmMs * 1000.0 / _warmFrames : 0.0,
                  kWarmUpFrames);
    Page::ConsoleLog(cost);
    const bool decided = _outcome->isLevel() && _outcome->result() != LevelOutcome::Result::Playing;
    Stop(_outcome->Line(*_engine, !decided));
}

void WebGame::Report() {
    const int index = SceneManager::activeSceneBuildIndex();
    if (index != _reportedScene) {
        _reportedScene = index;
        Page::SetValue("sceneIndex", index);
        Page::SetText("scene", SceneManager::activeSceneName());
    }
    Page::SetValue("frames", _engine->frameCount());
    // The safe area the game lays its interface out in: x y width height, from the bottom-left.
    const Rect safe = Screen::safeArea();
    if (safe.x != _reportedSafe.x || safe.y != _reportedSafe.y ||
        safe.width != _reportedSafe.width || safe.height != _reportedSafe.height) {
        _reportedSafe = safe;
        char text[64];
        std::snprintf(text, sizeof text, "%g %g %g %g", static_cast<double>(safe.x),
                      static_cast<double>(safe.y), static_cast<double>(safe.width),
                      static_cast<double>(safe.height));
        Page::SetText("safeArea", text);
    }
    // The first picture of a scene past start-up: what the player waits for.
    if (!_firstFrameMarked && index > 0) {
        _firstFrameMarked = true;
        Page::Mark("firstFrame");
    }
}

void WebGame::Frame() {
    if (_stopped)
        return;
    try {
        _window->PumpEvents();
        const double now = Page::Now();
        if (_window->paused() != _shownPaused) {
            _shownPaused = _window->paused();
            Page::SetValue("paused", _shownPaused ? 1 : 0);
        }
        if (_window->paused()) {
            _window->DrawPaused();
            _lastFrameAt = now;
            return;
        }
        if (_outcome != nullptr) {
            StepFixedClock();
        } else {
            _engine->Step((now - _lastFrameAt) / 1000.0);
            if (_trace)
                _trace->AfterFrame();
        }
        _lastFrameAt = now;
        if (!_stopped)
            Report();
    } catch (const std::exception& e) {
        Stop(std::string("error: ") + e.what());
    }
}

void RunFrame(void* game) {
    static_cast<WebGame*>(game)->Frame();
}
}  // namespace

int main() {
    std::unique_ptr<WebGame> game;
    try {
        game = WebGame::Start();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    if (!game)
        return 1;
    // The game lives as long as the page: main returns, the animation frames go on.
    emscripten_set_main_loop_arg(RunFrame, game.release(), 0, 0);
    return 0;
}
