#include "platform/sdl/SdlWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/Png.h"
#include "platform/render/SpriteBatch.h"
#include "platform/sdl/GlApi.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/ui/Screen.h"

namespace {
// Every window shares SDL's video subsystem; it goes when the last user does.
void QuitVideo() {
    // SDL counts its subsystem users, so each successful SDL_InitSubSystem needs exactly one
    // matching call here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_GLContext MakeContext(SDL_Window* window, bool gles) {
    // SDL reads these attributes when it creates a context, so they are set anew before each
    // attempt. The result is null when the driver refuses the version.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    return SDL_GL_CreateContext(window);
}
}  // namespace

bool SdlWindow::DisplayAvailable(std::string* why) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // A driver named in SDL_VIDEODRIVER counts as a deliberate choice: "offscreen" or "dummy" is
    // then accepted, while the same driver is refused below when SDL settled on it by itself.
    const bool chosen = driver != nullptr && driver[0] != '\0';
    // Without a display server SDL would probe each driver (some print to stderr) and settle on
    // one that draws nowhere; asking first keeps the answer quick and quiet.
    if (!chosen && SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
        if (why)
            *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why)
            *why = SDL_GetError();
        return false;
    }
    // Copied while the subsystem is still up, because SDL has no current driver to name after
    // QuitVideo.
    const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    QuitVideo();
    if (!chosen && (current == "offscreen" || current == "dummy")) {
        if (why)
            *why = "no display server answered";
        return false;
    }
    return true;
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("no display: ") + SDL_GetError());
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow(options));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // With anti-aliasing first; a driver without multisampled visuals refuses the window or the
    // context, and then it is made again without.
    const auto create = [&](int samples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        w->_window = SDL_CreateWindow(
            options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
            options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (w->_window == nullptr)
            return;
#ifdef __EMSCRIPTEN__
        // A browser offers WebGL 2, which is OpenGL ES 3.0, and nothing else.
        w->_context = MakeContext(w->_window, true);
        w->_gles = true;
#else
        w->_context = MakeContext(w->_window, false);
        if (w->_context == nullptr) {
            w->_context = MakeContext(w->_window, true);
            w->_gles = w->_context != nullptr;
        }
#endif
        if (w->_context == nullptr) {
            SDL_DestroyWindow(w->_window);
            w->_window = nullptr;
        }
    };
    if (options.samples > 1)
        create(options.samples);
    if (w->_window == nullptr)
        create(1);
    if (w->_window == nullptr) {
        const std::string why = SDL_GetError();
        QuitVideo();
        return fail("cannot open a window with an OpenGL 3.3 or OpenGL ES 3.0 context: " + why);
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
#ifdef __EMSCRIPTEN__
    // The browser's animation frames pace the page; there is no swap interval to set.
    w->_vsync = true;
#else
    // Adaptive vsync first (a late frame tears rather than waits a whole refresh), then plain.
    w->_vsync =
        options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!w->_vsync)
        SDL_GL_SetSwapInterval(0);
#endif

    int buffers = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    w->_samples = buffers > 0 && samples > 1 ? samples : 1;
#ifdef GL_MULTISAMPLE
    if (w->_samples > 1 && !w->_gles)
        glEnable(GL_MULTISAMPLE);  // always on in OpenGL ES
#endif

    w->UpdateScreen();
    w->_renderer = std::make_unique<GlRenderer>();
    std::string why;
    if (!w->_renderer->Init(w->_gles, &why))
        return fail(why);
    Log::Infof("Window {}x{}, {} \"{}\", vsync {}, {}x anti-aliasing", options.width,
               options.height, w->_gles ? "OpenGL ES" : "OpenGL",
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)), w->_vsync ? "on" : "off",
               w->_samples);
    return w;
}

SdlWindow::SdlWindow(const WindowOptions& options)
    : _options(options), _pause({options.pauseWhenHidden, options.pauseWhenUnfocused}) {}

SdlWindow::~SdlWindow() {
    _renderer.reset();  // its GL objects go while the context still exists
    if (_context != nullptr)
        SDL_GL_DeleteContext(_context);
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
        QuitVideo();
    }
}

void SdlWindow::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    _listeners.push_back(std::move(listener));
}

void SdlWindow::AddOverlayPainter(std::function<void(SpriteBatch&, Vec2)> painter) {
    _painters.push_back(std::move(painter));
}

void SdlWindow::UpdateScreen() {
    // A desktop window has no notch or system bars: the safe area is the whole drawable, less
    // the simulated insets.
    const Vec2 size = drawableSize();
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    ScreenInsets insets = _options.safeAreaInsets;
    if (_options.systemInsets) {
        const ScreenInsets system = _options.systemInsets();
        insets.top += system.top;
        insets.bottom += system.bottom;
        insets.left += system.left;
        insets.right += system.right;
    }
    Screen::SetSafeAreaInsets(insets);
    if (_options.dpi > 0.0f) {
        Screen::SetDpi(_options.dpi);
        return;
    }
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &dpi, nullptr, nullptr) == 0 &&
        dpi > 0.0f) {
        const Vec2 points = windowSize();
        Screen::SetDpi(points.x > 0 ? dpi * size.x / points.x : dpi);
    }
}

float SdlWindow::overlayScale() const {
    // For example, 320 dpi gives 2, while 120 dpi stays at 1.
    return std::max(1.0f, Screen::dpi() / 160.0f);
}

void SdlWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT)
            _quit = true;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)) {
            UpdateScreen();
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
            _quit = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_RESTORED)) {
            _pauseDrawn = false;  // the veil is drawn again where the picture was lost
        }
        if (_pause.Filter(e))
            continue;
        if (_pause.pauses() != _pausesDrawn) {
            _pausesDrawn = _pause.pauses();
            _pauseDrawn = false;
        }
        for (auto& listener : _listeners)
            listener(e);
    }
}

void SdlWindow::DrawPaused() {
    if (_pauseDrawn)
        return;
    Draw();
    _pauseDrawn = true;
}

void SdlWindow::DrawPauseVeil(SpriteBatch& overlay, Vec2 size) {
    overlay.AddRect(0.0f, 0.0f, size.x, size.y, Color(0, 0, 0, 0.55f));
    const FontAtlas& font = _renderer->font();
    const float baked = std::max(1.0f, font.pixelHeight());
    const auto centred = [&](const char* text, float height, float y) {
        const float width = font.Measure(text) * height / baked;
        overlay.AddText(font, text, (size.x - width) * 0.5f, y, height, Color::white());
    };
    // On a backing of its own: the veil may lie over a panel with text of its own.
    const float unit = std::min(size.x, size.y) / 12.0f;
    const float top = size.y * 0.42f;
    overlay.AddRect(unit, top - unit * 0.8f, size.x - 2 * unit, unit * 4.0f,
                    Color(0.08f, 0.09f, 0.11f, 0.94f));
    centred("Paused", unit * 1.2f, top);
    centred("Tap to resume", unit * 0.6f, top + unit * 1.8f);
}

Vec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::DrawStats(SpriteBatch& overlay, Vec2 size) {
    const GlRenderer::FrameStats& s = _renderer->stats();
    // The scene is drawn already; the overlay this line is part of takes one call more.
    std::snprintf(_statsText, sizeof(_statsText), "%.1f ms  %d draw calls  %d objects",
                  static_cast<double>(_smoothedFrameMs), s.drawCalls + 1, s.instances);
    DrawStatsLine(overlay, size, 0, _statsText);
}

void SdlWindow::DrawStatsLine(SpriteBatch& overlay, Vec2 size, int row, const char* text) const {
    const float scale = overlayScale();
    const float h = 18.0f * scale;
    const float pitch = h + 8.0f * scale;
    // The overlay counts from the top-left corner, the safe area from the bottom-left.
    const Rect safe = Screen::safeArea();
    const float left = safe.xMin() + 6.0f * scale;
    const float top = size.y - safe.yMin() - 6.0f * scale - pitch * static_cast<float>(row + 1);
    const FontAtlas& font = _renderer->font();
    const float width = font.Measure(text) * (h / std::max(1.0f, font.pixelHeight()));
    overlay.AddRect(left, top, width + 12.0f * scale, h + 6.0f * scale, Color(0, 0, 0, 0.55f));
    overlay.AddText(font, text, left + 6.0f * scale, top + 3.0f * scale, h, Color::white());
}

void SdlWindow::DrawInsets(SpriteBatch& overlay, Vec2 size) {
    // What a phone's hardware hides: a black notch in the middle of the top inset and a home
    // bar in the bottom one.
    const ScreenInsets& in = _options.safeAreaInsets;
    if (in.top > 0) {
        const float w = size.x * 0.42f;
        overlay.AddRect((size.x - w) * 0.5f, 0.0f, w, static_cast<float>(in.top) * 0.8f,
                        Color(0, 0, 0, 1));
    }
    if (in.bottom > 0) {
        const float w = size.x * 0.36f;
        // The bar's lower edge sits at the middle of the inset: an inset of 100 gives a bar 8
        // high, from 58 to 50 pixels above the bottom. Small insets still get 3 pixels.
        const float h = std::max(3.0f, static_cast<float>(in.bottom) * 0.08f);
        overlay.AddRect((size.x - w) * 0.5f, size.y - static_cast<float>(in.bottom) * 0.5f - h, w,
                        h, Color(0.92f, 0.92f, 0.92f, 0.9f));
    }
}

void SdlWindow::Draw() {
    const auto now = Clock::now();
    const float ms = std::chrono::duration<float, std::milli>(now - _lastDraw).count();
    _lastDraw = now;
    _smoothedFrameMs += (ms - _smoothedFrameMs) * 0.1f;
    if (_options.showStats)
        PrintStatsEachSecond(now);

    const Vec2 size = drawableSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    _renderer->RenderScene(w, h);
    SpriteBatch& overlay = _renderer->overlay();
    overlay.Clear();
    for (auto& painter : _painters)
        painter(overlay, size);
    if (_options.showStats)
        DrawStats(overlay, size);
    if (!_options.safeAreaInsets.empty())
        DrawInsets(overlay, size);
    if (_pause.paused())
        DrawPauseVeil(overlay, size);
    _renderer->RenderOverlay(w, h);

    if (!_capturePath.empty()) {
        _renderer->ReadPixels(w, h, _pixels);
        _captureError.clear();
        if (!WritePng(_capturePath, w, h, _pixels, &_captureError) && _captureError.empty()) {
            _captureError = "cannot write " + _capturePath;
        }
        _captured = true;
        _capturePath.clear();
    }
    SDL_GL_SwapWindow(_window);
    _second.drawSeconds += std::chrono::duration<double>(Clock::now() - now).count();
}

void SdlWindow::PrintStatsEachSecond(Clock::time_point now) {
    // The figures of the frame drawn last time, which ends the second under way.
    if (_second.frames == 0) {
        _second.start = now;
    } else {
        const GlRenderer::FrameStats& s = _renderer->stats();
        _second.maxDrawCalls = std::max(_second.maxDrawCalls, s.drawCalls);
    }
    const double elapsed = std::chrono::duration<double>(now - _second.start).count();
    if (elapsed >= 1.0 && _second.frames > 0) {
        const GlRenderer::FrameStats& s = _renderer->stats();
        ++_second.number;
        // One line a second, documented in docs/rendering.md; scripts read it by its keys.
        std::printf(
            "stats-frame: second=%d fps=%.1f frame_ms=%.2f draw_ms=%.2f draw_calls=%d "
            "max_draw_calls=%d objects=%d triangles=%d\n",
            _second.number, _second.frames / elapsed, elapsed * 1000.0 / _second.frames,
            _second.drawSeconds * 1000.0 / _second.frames, s.drawCalls, _second.maxDrawCalls,
            s.instances, s.triangles);
        std::fflush(stdout);
        _second = Second{_second.number, now};
    }
    ++_second.frames;
}

void SdlWindow::RequestCapture(std::string path) {
    // A second request before the next Draw replaces the first, and an empty path captures
    // nothing. The old error text stays until the capture happens, so read it only once captured()
    // is true.
    _capturePath = std::move(path);
    _captured = false;
}

void SdlWindow::PaceFrame() {
    int fps = Application::targetFrameRate();
    const auto now = Clock::now();
    if (fps <= 0 && _vsync) {
        // As fast as possible: the swap already waits for the display.
        _nextFrame = now;
        return;
    }
    // Without vsync "as fast as possible" would spin a core for frames nobody sees.
    if (fps <= 0)
        fps = 240;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // The deadline advances from the previous deadline, not from now, so small delays do not add
    // up: at 60 fps, a frame 3 ms late is followed by a wait that is 3 ms shorter.
    _nextFrame += period;
    // After a long stall, start counting again instead of racing to catch up.
    if (_nextFrame < now - period)
        _nextFrame = now;
    if (_nextFrame > now)
        std::this_thread::sleep_until(_nextFrame);
}

SdlWindow* InstallSdlWindow(Engine& engine, const WindowOptions& options, std::string* error) {
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(options, error);
    if (!window)
        return nullptr;
    // The engine's service takes ownership, so the returned pointer is borrowed and must not be
    // deleted or used after that service is gone.
    return &engine.AddService<SdlRenderService>(std::move(window)).window();
}
