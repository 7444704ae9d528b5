/*
 * Turns SDL events into engine input in two stages. OnEvent translates each event as it arrives,
 * dropping what the game has no use for, and appends the result to a queue; Poll later hands the
 * queue to the sink in the same order and empties it. Positions are converted on arrival, with the
 * window and drawable sizes of that moment, into drawable pixels with y pointing up.
 * InstallSdlInput connects the queue to the window's events and can add a scripted backend that
 * feeds the same sink.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/sdl/SdlWindow.h"

namespace {
KeyCode ToKeyCode(SDL_Keycode k) {
    // SDL's letter codes are consecutive, so the distance from SDLK_a carries over: SDLK_c is 2
    // past it and becomes KeyCode::A + 2. This relies on KeyCode listing its letters in the same
    // unbroken order, and likewise its digits and F1 to F12 below.
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    }
    switch (k) {
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        default:
            return KeyCode::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, while the result is 1 for right and 2 for
// middle, so the value cannot simply be shifted. Extra buttons give -1, which OnEvent drops.
int ToButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

SdlInput::SdlInput(SizeSource drawableSize, SizeSource windowSize)
    : _drawableSize(std::move(drawableSize)), _windowSize(std::move(windowSize)) {
    // Room for a busy frame without reallocating; the queue still grows past this if it must.
    _events.reserve(256);
}

Vec2 SdlInput::FromWindow(int x, int y) const {
    // Mouse events come in window points; the drawable may be larger on high-DPI screens.
    const Vec2 w = _windowSize();
    const Vec2 d = _drawableSize();
    // A window without width or height gets a scale of 1 instead of a division by zero.
    const float sx = w.x > 0 ? d.x / w.x : 1.0f;
    const float sy = w.y > 0 ? d.y / w.y : 1.0f;
    // SDL counts y down from the top, so it is subtracted from the drawable height. With an
    // 800x600 window and a 1600x1200 drawable, both scales are 2 and the point (100, 50) becomes
    // (200, 1100).
    return {static_cast<float>(x) * sx, d.y - static_cast<float>(y) * sy};
}

Vec2 SdlInput::FromNormalised(float x, float y) const {
    // On whole pixels, as a touch screen resolves a finger: a held finger's small moves then
    // record as small whole numbers, which keeps a replay of a level small.
    const Vec2 d = _drawableSize();
    // Finger positions run from 0 to 1 with y down, hence the flip before scaling: (0.5, 0.25) on
    // a 1080x1920 drawable becomes (540, 1440).
    return {std::round(x * d.x), std::round((1.0f - y) * d.y)};
}

void SdlInput::OnEvent(const SDL_Event& e) {
    auto push = [&](Event ev) { _events.push_back(ev); };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Touches also arrive as synthesized mouse events; the finger events report them.
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            push({Kind::Mouse, 0, FromWindow(e.motion.x, e.motion.y), 0, false, KeyCode::None});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID)
                break;
            const int button = ToButton(e.button.button);
            // Leaves before anything is queued, so an unmapped button does not even move the
            // pointer.
            if (button < 0)
                break;
            // The position goes in ahead of the button, so the sink already has the pointer at the
            // right place when it hears of the press or release.
            push({Kind::Mouse, 0, FromWindow(e.button.x, e.button.y), 0, false, KeyCode::None});
            push({Kind::Button, 0, {}, button, e.type == SDL_MOUSEBUTTONDOWN, KeyCode::None});
            break;
        }
        case SDL_FINGERDOWN:
            push({Kind::FingerDown, static_cast<int64_t>(e.tfinger.fingerId),
                  FromNormalised(e.tfinger.x, e.tfinger.y), 0, true, KeyCode::None});
            break;
        case SDL_FINGERMOTION:
            push({Kind::FingerMoved, static_cast<int64_t>(e.tfinger.fingerId),
                  FromNormalised(e.tfinger.x, e.tfinger.y), 0, true, KeyCode::None});
            break;
        case SDL_FINGERUP:
            push({Kind::FingerUp, static_cast<int64_t>(e.tfinger.fingerId),
                  FromNormalised(e.tfinger.x, e.tfinger.y), 0, false, KeyCode::None});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeats are dropped, so a held key reaches the sink as one press and one
            // release.
            if (e.key.repeat != 0)
                break;
            const KeyCode key = ToKeyCode(e.key.keysym.sym);
            if (key == KeyCode::None)
                break;
            push({Kind::Key, 0, {}, 0, e.type == SDL_KEYDOWN, key});
            break;
        }
        case SDL_WINDOWEVENT:
            // A window out of sight (a page in the background) hears no more releases either.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                // Queued like everything else: Poll then releases after the presses that came
                // before the loss, and a press that came later still counts.
                push({Kind::Lost, 0, {}, 0, false, KeyCode::None});
            }
            break;
        default:
            break;
    }
}

// The loop walks _events itself, so nothing the sink calls may lead back into OnEvent: an added
// event could reallocate the vector in the middle of the loop.
void SdlInput::Poll(InputEventSink& sink) {
    for (const Event& e : _events) {
        switch (e.kind) {
            case Kind::FingerDown:
                sink.FingerDown(e.id, e.position);
                break;
            case Kind::FingerMoved:
                sink.FingerMoved(e.id, e.position);
                break;
            case Kind::FingerUp:
                sink.FingerUp(e.id, e.position);
                break;
            case Kind::FingerCanceled:
                sink.FingerCanceled(e.id);
                break;
            case Kind::Mouse:
                sink.MouseMoved(e.position);
                break;
            case Kind::Button:
                sink.MouseButton(e.button, e.down);
                break;
            case Kind::Key:
                sink.Key(e.key, e.down);
                break;
            case Kind::Lost:
                sink.ReleaseAll();
                break;
        }
    }
    // Without this the next Poll would deliver the same events again. The vector keeps its
    // capacity for the following frame.
    _events.clear();
}

namespace {
// Joins two backends into one. The window is polled first, so where both report the same key or
// pointer in one poll, the script's event reaches the sink last.
class WindowAndScript final : public InputBackend {
public:
    WindowAndScript(std::unique_ptr<InputBackend> window, std::unique_ptr<InputBackend> script)
        : _window(std::move(window)), _script(std::move(script)) {}
    void Poll(InputEventSink& sink) override {
        _window->Poll(sink);
        _script->Poll(sink);
    }

private:
    std::unique_ptr<InputBackend> _window;
    std::unique_ptr<InputBackend> _script;
};
}  // namespace

InputService& InstallSdlInput(Engine& engine, SdlWindow& window,
                              std::unique_ptr<InputBackend> scripted) {
    // The size callbacks hold the window by reference, so it must outlive the backend. They ask
    // for the sizes at each event, which lets conversions follow a resize.
    auto backend = std::make_unique<SdlInput>([&window] { return window.drawableSize(); },
                                              [&window] { return window.windowSize(); });
    // Taken before the backend is moved away below. Moving a unique_ptr leaves the object where it
    // is, so the listener's pointer stays good for as long as the backend lives; the window must
    // deliver no events after that.
    SdlInput* raw = backend.get();
    window.AddEventListener([raw](const SDL_Event& e) { raw->OnEvent(e); });
    if (scripted)
        return InstallInput(
            engine, std::make_unique<WindowAndScript>(std::move(backend), std::move(scripted)));
    return InstallInput(engine, std::move(backend));
}
