#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where core
// GL is missing), vsync when the driver offers it, frame pacing to Application::targetFrameRate,
// a clean quit when the window is closed, PNG screenshots of a rendered frame. Built for the
// web, the same window is the page's canvas with a WebGL 2 (OpenGL ES 3.0) context.
//
// Use: InstallSdlWindow(engine, options, &error) opens the window and adds the service that
// draws in the engine's render phase; then, every frame, PumpEvents(), engine.Step(dt),
// PaceFrame(), until quitRequested().

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/sdl/PauseGate.h"
#include "platform/ui/Screen.h"

class GlRenderer;
class SpriteBatch;
struct SDL_Window;
union SDL_Event;

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Tracklayer";
    bool vsync = true;
    // Frame time and draw calls in the bottom-left corner of the safe area, clear of the HUD, and
    // once a second as a "stats-frame:" line on standard output.
    bool showStats = false;
    // Dots per inch the user interface is laid out for; 0 asks the display. A phone-sized window
    // on a desktop takes the phone's (Screen::PhoneDpi), so that text keeps its size on the phone.
    float dpi = 0.0f;
    // A simulated notch and home bar: the safe area leaves them out and they are drawn over the
    // picture, so the safe-area layout can be seen on a desktop.
    ScreenInsets safeAreaInsets;
    // Multisample anti-aliasing; the window falls back to none when the driver offers no such
    // visual.
    int samples = 4;
    // What the system itself covers (a browser's safe-area insets, in drawable pixels), asked
    // whenever the window changes size; left out of the safe area but not drawn.
    std::function<ScreenInsets()> systemInsets;
    // Pausing (PauseGate.h): when the window is hidden or minimised (a page in the background,
    // a locked phone), and, with the second switch, when it loses the focus.
    bool pauseWhenHidden = false;
    bool pauseWhenUnfocused = false;
};

class SdlWindow {
public:
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // --- opening
    // True if a window can be opened here; otherwise `why` says what is missing.
    static bool DisplayAvailable(std::string* why);
    // Null (with `error` set) if no window or GL context can be made.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string* error);

    // --- each frame
    // Handles window events; input events go to the listeners.
    void PumpEvents();
    bool quitRequested() const { return _quit; }
    // While paused the game must not step; DrawPaused shows the last picture under a veil that
    // asks for a tap, drawing only when it is not on screen already.
    bool paused() const { return _pause.paused(); }
    void DrawPaused();
    // Draws the scene and the overlay and shows them (the engine's render phase calls it).
    void Draw();
    // Sleeps until the next frame is due at the target frame rate.
    void PaceFrame();

    // --- listening to raw events (input backends)
    void AddEventListener(std::function<void(const SDL_Event&)> listener);
    // Draws into the 2D overlay each frame, before the statistics (user-interface drawing).
    void AddOverlayPainter(std::function<void(SpriteBatch&, Vec2 size)> painter);
    // One line of the statistics block, on a dark backing: row 0 (frame time and draw calls) at
    // the bottom of the safe area, higher rows above it, so further figures never overlap it.
    void DrawStatsLine(SpriteBatch& overlay, Vec2 size, int row, const char* text) const;

    // --- screenshots: the next drawn frame is written to `path`
    void RequestCapture(std::string path);
    // After the captured frame: empty when the file was written, else why not.
    bool captured() const { return _captured; }
    const std::string& captureError() const { return _captureError; }

    // --- state
    // Size of the drawing surface in pixels (larger than the window on high-DPI screens).
    Vec2 drawableSize() const;
    // Size of the window in the desktop's points (mouse coordinates).
    Vec2 windowSize() const;
    bool vsync() const { return _vsync; }
    // Samples per pixel of the window's picture (1 without anti-aliasing).
    int samples() const { return _samples; }
    bool gles() const { return _gles; }
    GlRenderer& renderer() { return *_renderer; }

private:
    explicit SdlWindow(const WindowOptions& options);
    void DrawStats(SpriteBatch& overlay, Vec2 size);
    void DrawInsets(SpriteBatch& overlay, Vec2 size);
    void DrawPauseVeil(SpriteBatch& overlay, Vec2 size);
    // Overlay scale for text of a constant physical size: 1 up to 160 dpi, then with the density.
    float overlayScale() const;
    // Tells the user-interface model the drawable's size and density.
    void UpdateScreen();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::unique_ptr<GlRenderer> _renderer;
    WindowOptions _options;
    bool _quit = false;
    PauseGate _pause;
    bool _pauseDrawn = false;
    int _pausesDrawn = 0;
    bool _vsync = false;
    bool _gles = false;
    int _samples = 1;
    std::vector<std::function<void(const SDL_Event&)>> _listeners;
    std::vector<std::function<void(SpriteBatch&, Vec2)>> _painters;

    std::string _capturePath;
    bool _captured = false;
    std::string _captureError;
    std::vector<uint8_t> _pixels;

    using Clock = std::chrono::steady_clock;
    Clock::time_point _nextFrame = Clock::now();
    Clock::time_point _lastDraw = Clock::now();
    float _smoothedFrameMs = 16.7f;
    char _statsText[96] = {};
    // The second under way of the --stats line on standard output.
    struct Second {
        int number = 0;
        Clock::time_point start;
        int frames = 0;
        double drawSeconds = 0.0;
        int maxDrawCalls = 0;
    };
    Second _second;
    void PrintStatsEachSecond(Clock::time_point now);
};

// Draws through an SdlWindow in the engine's render phase; owns the window.
class SdlRenderService : public EngineService {
public:
    explicit SdlRenderService(std::unique_ptr<SdlWindow> window) : _window(std::move(window)) {}
    void Render() override {
        if (_drawing)
            _window->Draw();
    }
    SdlWindow& window() { return *_window; }
    // Off: frames step without drawing (several game frames between two pictures).
    void SetDrawing(bool drawing) { _drawing = drawing; }

private:
    std::unique_ptr<SdlWindow> _window;
    bool _drawing = true;
};

// Opens the window and adds its render service to `engine`. Null (with `error` set) on failure.
SdlWindow* InstallSdlWindow(Engine& engine, const WindowOptions& options, std::string* error);
