#pragma once
// Input from the SDL window: the mouse (buttons and position), touches (SDL finger events) and
// keys, reported to the input service once per frame in the order they happened. Positions are
// converted to drawable pixels with the origin at the bottom-left corner.
//
// The arrow keys stand in for a finger on the on-screen joystick: while any arrow is held, a
// virtual finger is down at a home point in the lower middle of the screen and pushed from it,
// one joystick radius in the arrows' direction (diagonals included), so the game plays from the
// keyboard exactly as it does from a touch screen. The real keys are reported as well.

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
    // Finger id of the keyboard's virtual finger.
    static constexpr int64_t kArrowFinger = -1000;

    // Sizes of the drawing surface in pixels and of the window in points (mouse coordinates).
    using SizeSource = std::function<Vec2()>;
    SdlInput(SizeSource drawableSize, SizeSource windowSize);

    // --- fed by the window's event pump
    void OnEvent(const SDL_Event& event);

    void Poll(InputEventSink& sink) override;

    // Where the virtual finger rests and how far a full push moves it, for a screen this big.
    static Vec2 ArrowHome(Vec2 screenSize);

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
    void DriveArrowFinger(InputEventSink& sink);

    SizeSource _drawableSize;
    SizeSource _windowSize;
    std::vector<Event> _events;
    bool _arrows[4] = {};  // up, down, left, right
    bool _arrowFingerDown = false;
};

// Installs the input service fed by this window's events; call once, after InstallSdlWindow.
// `scripted`, when given, is polled after the window's events every frame (a script of inputs fed
// to the window, for screenshots of scripted moments).
InputService& InstallSdlInput(Engine& engine, SdlWindow& window,
                              std::unique_ptr<InputBackend> scripted = nullptr);
