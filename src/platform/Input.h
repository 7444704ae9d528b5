#pragma once
// Pointer and keyboard input: touches, mouse buttons, keys.
//
// A backend (headless script, SDL window, ...) reports raw events; once per frame, in the input
// phase, InputService drains them and derives this frame's state, which the Input facade reads
// for the rest of the frame. Screen positions are in pixels with the origin at the bottom-left
// corner and y pointing up.
//
// Touch phases: a finger is Began on the frame it goes down (even if it also went up in that
// frame: it then ends on the next frame, so every touch is seen at least once), Moved or
// Stationary while it stays down, and Ended or Canceled on the frame it leaves. Mouse buttons
// report went-down and went-up flags per frame; a press and release inside one frame sets both.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/ArrowKeyFinger.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    // Small number, stable while the finger is down; the lowest free one is given to a new finger.
    int fingerId = -1;
    Vec2 position;
    // Movement since the previous frame; zero on the frame the finger goes down.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Canceled;
};

enum class KeyCode : int {
    None = 0,
    // Letters and digits.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    // Arrows, editing and control keys.
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Count  // not a key
};

// "A", "Alpha1", "UpArrow", ...: for content files and logs.
std::string_view KeyCodeName(KeyCode key);
// KeyCode::None when the name is unknown.
KeyCode KeyCodeFromName(std::string_view name);

// Keys in content by name ("Space", "Alpha1").
template <>
struct FieldCodec<KeyCode> {
    static constexpr std::string_view kind = "key";
    static bool Read(const FieldNode& node, KeyCode& out, FieldContext& context);
    static std::string Dump(KeyCode v);
};
// What this frame's input looks like. Without an InputService every query reads as "nothing".
namespace Input {
// --- touches, in the order the fingers went down
int touchCount();
// Touch at `index` (0 to touchCount() - 1); a default Touch with fingerId -1 outside that range.
Touch GetTouch(int index);

// --- mouse (buttons 0 primary, 1 secondary, 2 middle)
bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
// z is always 0.
Vec3 mousePosition();

// --- keys
bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
bool GetKeyUp(KeyCode key);

// --- user interface
// Whether the touch with this finger id (or the mouse pointer, for -1) is over a user-interface
// element, as the query installed with SetPointerOverUIQuery answers; false when none is.
bool IsPointerOverUIElement(int fingerId = -1);
// The user-interface model answers "is there an element under this screen position".
void SetPointerOverUIQuery(std::function<bool(Vec2)> query);
}  // namespace Input

// Where a backend reports raw events; implemented by InputService.
class InputEventSink {
public:
    virtual ~InputEventSink() = default;
    // `sourceId` is the backend's own finger identity (an SDL finger id, a script's number).
    virtual void FingerDown(int64_t sourceId, Vec2 position) = 0;
    virtual void FingerMoved(int64_t sourceId, Vec2 position) = 0;
    virtual void FingerUp(int64_t sourceId, Vec2 position) = 0;
    virtual void FingerCanceled(int64_t sourceId) = 0;
    virtual void MouseMoved(Vec2 position) = 0;
    virtual void MouseButton(int button, bool down) = 0;
    virtual void Key(KeyCode key, bool down) = 0;
    // Focus lost or the app paused: fingers are canceled, buttons and keys released.
    virtual void ReleaseAll() = 0;
};

// A source of raw input. Poll is called once per frame, in the input phase, and reports every
// event since the previous poll, in order.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void Poll(InputEventSink& sink) = 0;
};

class VirtualJoystick;

// Derives the per-frame input state from a backend's events; the Input facade reads it. The arrow
// keys of any backend also drive a pretend finger on the joystick (ArrowKeyFinger).
class InputService final : public EngineService, private InputEventSink {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMouseButtons = 3;

    explicit InputService(std::unique_ptr<InputBackend> backend);

    // --- frame state (what Input reads)
    int touchCount() const { return _touchCount; }
    const Touch& touch(int index) const { return _touches[index].touch; }
    const Touch* FindTouch(int fingerId) const;
    bool mouseDown(int button) const { return ValidButton(button) && _mouse[button].down; }
    bool mouseHeld(int button) const { return ValidButton(button) && _mouse[button].held; }
    bool mouseUp(int button) const { return ValidButton(button) && _mouse[button].up; }
    Vec2 mousePosition() const { return _mousePosition; }
    bool keyDown(KeyCode key) const { return ValidKey(key) && _keys[Index(key)].down; }
    bool keyHeld(KeyCode key) const { return ValidKey(key) && _keys[Index(key)].held; }
    bool keyUp(KeyCode key) const { return ValidKey(key) && _keys[Index(key)].up; }
    bool IsPointerOverUIElement(Vec2 position) const { return _overUI && _overUI(position); }
    void SetPointerOverUIQuery(std::function<bool(Vec2)> query) { _overUI = std::move(query); }
    InputBackend* backend() const { return _backend.get(); }
    // Puts another backend in place and hands back the one it replaces (a replay recorder takes
    // it, to report what it polls).
    std::unique_ptr<InputBackend> SwapBackend(std::unique_ptr<InputBackend> backend) {
        std::swap(_backend, backend);
        return backend;
    }

    // --- on-screen joysticks, fed right after each poll so every frame step sees them current
    void AddJoystick(VirtualJoystick& joystick);
    void RemoveJoystick(VirtualJoystick& joystick);

    void InputPoll() override;

private:
    struct TouchSlot {
        Touch touch;
        int64_t sourceId = 0;
        Vec2 framePosition;  // where it was when this frame began
        bool beganThisFrame = false;
        bool upThisFrame = false;
        bool canceledThisFrame = false;
        // Ended or Canceled when it left in the frame it began; Began means nothing pending.
        TouchPhase endNextFrame = TouchPhase::Began;
    };
    struct ButtonState {
        bool down = false;
        bool held = false;
        bool up = false;
    };

    static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
    static bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
    static int Index(KeyCode k) { return static_cast<int>(k); }

    void BeginFrame();
    void EndFrame();
    TouchSlot* FindSlot(int64_t sourceId);
    int FreeFingerId() const;

    void FingerDown(int64_t sourceId, Vec2 position) override;
    void FingerMoved(int64_t sourceId, Vec2 position) override;
    void FingerUp(int64_t sourceId, Vec2 position) override;
    void FingerCanceled(int64_t sourceId) override;
    void MouseMoved(Vec2 position) override;
    void MouseButton(int button, bool down) override;
    void Key(KeyCode key, bool down) override;
    void ReleaseAll() override;

    std::unique_ptr<InputBackend> _backend;
    std::function<bool(Vec2)> _overUI;
    TouchSlot _touches[kMaxTouches];
    int _touchCount = 0;
    ButtonState _mouse[kMouseButtons];
    Vec2 _mousePosition;
    ButtonState _keys[static_cast<int>(KeyCode::Count)];
    static constexpr int kMaxJoysticks = 16;
    VirtualJoystick* _joysticks[kMaxJoysticks] = {};
    int _joystickCount = 0;
    ArrowKeyFinger _arrowFinger;
};

// Adds the input service with this backend (null: no input at all). Call once per engine.
InputService& InstallInput(Engine& engine, std::unique_ptr<InputBackend> backend);
