#pragma once
// Input from the SDL window: the mouse (buttons and position), touches (SDL finger events) and
// keys, reported to the input service once per frame in the order they happened. Positions are
// converted to drawable pixels with the origin at the bottom-left corner. The arrow keys move the
// on-screen joystick through the input service, as any backend's do (ArrowKeyFinger).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

union SDL_Event;
class SdlWindow;

class SdlInput final : public InputBackend {
public:
    // Sizes of the drawing surface in pixels and of the window in points (mouse coordinates).
    using SizeSource = std::function<Vec2()>;
    SdlInput(SizeSource drawableSize, SizeSource windowSize);

    // --- fed by the window's event pump
    void OnEvent(const SDL_Event& event);

    void Poll(InputEventSink& sink) override;

private:
    enum class Kind { FingerDown, FingerMoved, FingerUp, FingerCanceled, Mouse, Button, Key, Lost };
    struct Event {
        Kind kind;
        int64_t id;
        Vec2 position;
        int button;
        bool down;
        KeyCode key;
    };
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromNormalised(float x, float y) const;

    SizeSource _drawableSize;
    SizeSource _windowSize;
    std::vector<Event> _events;
};

// Installs the input service fed by this window's events; call once, after InstallSdlWindow.
// `scripted`, when given, is polled after the window's events every frame (a script of inputs fed
// to the window, for screenshots of scripted moments).
InputService& InstallSdlInput(Engine& engine, SdlWindow& window,
                              std::unique_ptr<InputBackend> scripted = nullptr);
