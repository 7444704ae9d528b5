// Per-frame input state derived from backend events.
#include "platform/Input.h"

#include <algorithm>
#include <array>

#include "platform/Log.h"
#include "platform/VirtualJoystick.h"
#include "platform/ui/Screen.h"

namespace {
// Indexed by the KeyCode value, so the order must match the enum exactly: Alpha1 is 28 and so is
// its name's place here. A key added to the enum without its name in the same spot shifts the
// names after it; too few names still compile and leave empty entries at the end.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",    "A",        "B",        "C",         "D",          "E",           "F",
    "G",       "H",        "I",        "J",         "K",          "L",           "M",
    "N",       "O",        "P",        "Q",         "R",          "S",           "T",
    "U",       "V",        "W",        "X",         "Y",          "Z",           "Alpha0",
    "Alpha1",  "Alpha2",   "Alpha3",   "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
    "Alpha8",  "Alpha9",   "UpArrow",  "DownArrow", "LeftArrow",  "RightArrow",  "Space",
    "Return",  "Escape",   "Tab",      "Backspace", "Delete",     "Insert",      "Home",
    "End",     "PageUp",   "PageDown", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt", "F1",       "F2",        "F3",         "F4",          "F5",
    "F6",      "F7",       "F8",       "F9",        "F10",        "F11",         "F12",
    "Minus",   "Equals",   "Comma",    "Period",    "Slash",
};

// Looked up again for each query; null when there is no current engine or it has no input service,
// which callers turn into "nothing".
InputService* Service() {
    return Engine::HasCurrent() ? Engine::Current().GetService<InputService>() : nullptr;
}
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    const auto i = static_cast<size_t>(key);
    // A negative value becomes a huge size_t in the cast, so this one test covers both ends.
    return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

KeyCode KeyCodeFromName(std::string_view name) {
    // Starts past None, since an unmatched name gives None anyway. The match is exact, case
    // included.
    for (size_t i = 1; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name)
            return static_cast<KeyCode>(i);
    }
    return KeyCode::None;
}

// --- facade

namespace Input {
int touchCount() {
    const InputService* s = Service();
    return s ? s->touchCount() : 0;
}

Touch GetTouch(int index) {
    const InputService* s = Service();
    // The bounds are checked here because InputService::touch() indexes its array unchecked.
    if (!s || index < 0 || index >= s->touchCount())
        return Touch{};
    return s->touch(index);
}

bool GetMouseButtonDown(int button) {
    const InputService* s = Service();
    return s && s->mouseDown(button);
}
bool GetMouseButton(int button) {
    const InputService* s = Service();
    return s && s->mouseHeld(button);
}
bool GetMouseButtonUp(int button) {
    const InputService* s = Service();
    return s && s->mouseUp(button);
}
Vec3 mousePosition() {
    const InputService* s = Service();
    if (!s)
        return Vec3::zero();
    const Vec2 p = s->mousePosition();
    return {p.x, p.y, 0.0f};
}

bool GetKeyDown(KeyCode key) {
    const InputService* s = Service();
    return s && s->keyDown(key);
}
bool GetKey(KeyCode key) {
    const InputService* s = Service();
    return s && s->keyHeld(key);
}
bool GetKeyUp(KeyCode key) {
    const InputService* s = Service();
    return s && s->keyUp(key);
}

bool IsPointerOverUIElement(int fingerId) {
    const InputService* s = Service();
    if (!s)
        return false;
    if (fingerId < 0)
        return s->IsPointerOverUIElement(s->mousePosition());
    // A finger that ended this frame is still found, at its last position; from the next frame on
    // the answer is false.
    const Touch* t = s->FindTouch(fingerId);
    return t != nullptr && s->IsPointerOverUIElement(t->position);
}

void SetPointerOverUIQuery(std::function<bool(Vec2)> query) {
    if (InputService* s = Service()) {
        s->SetPointerOverUIQuery(std::move(query));
    } else {
        Log::Warning("Input: no input service installed; the user-interface query is dropped");
    }
}
}  // namespace Input

// --- service

InputService::InputService(std::unique_ptr<InputBackend> backend) : _backend(std::move(backend)) {}

// Points into the slot array, which BeginFrame compacts, so the result must not be kept past the
// current frame.
const Touch* InputService::FindTouch(int fingerId) const {
    for (int i = 0; i < _touchCount; ++i) {
        if (_touches[i].touch.fingerId == fingerId)
            return &_touches[i].touch;
    }
    return nullptr;
}

// Stores a plain pointer without owning it: a joystick has to be removed before it is destroyed.
// Adding one twice has no effect.
void InputService::AddJoystick(VirtualJoystick& joystick) {
    for (int i = 0; i < _joystickCount; ++i) {
        if (_joysticks[i] == &joystick)
            return;
    }
    if (_joystickCount == kMaxJoysticks) {
        Log::Errorf("Input: too many on-screen joysticks (at most {}); \"{}\" gets no input",
                    kMaxJoysticks, joystick.sceneObject().name());
        return;
    }
    _joysticks[_joystickCount++] = &joystick;
}

void InputService::RemoveJoystick(VirtualJoystick& joystick) {
    for (int i = 0; i < _joystickCount; ++i) {
        if (_joysticks[i] == &joystick) {
            // Closes the gap while keeping the order, since the first joystick sets the arrow
            // reach: removing B from A, B, C leaves A, C and a null third entry.
            std::copy(_joysticks + i + 1, _joysticks + _joystickCount, _joysticks + i);
            _joysticks[--_joystickCount] = nullptr;
            return;
        }
    }
}

// The order matters. BeginFrame clears last frame's flags before the backend sets new ones, and
// EndFrame turns them into phases. The arrow finger runs after the poll, when this frame's keys
// are known, and before EndFrame, so that its touch gets a phase in the same frame. A flag set
// outside this window is wiped by the next BeginFrame.
void InputService::InputPoll() {
    BeginFrame();
    if (_backend)
        _backend->Poll(*this);
    // A full push of the arrows is one radius of the first joystick fed.
    const float reach = _joystickCount > 0 ? _joysticks[0]->radius : 100.0f;
    _arrowFinger.Drive(
        *this, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, reach);
    EndFrame();
    // A joystick may disable itself (or another) from a callback; walk a copy of the list.
    VirtualJoystick* joysticks[kMaxJoysticks];
    // A joystick removed during the walk still gets this frame's update; one added during it waits
    // for the next frame.
    const int count = _joystickCount;
    std::copy(_joysticks, _joysticks + count, joysticks);
    for (int i = 0; i < count; ++i)
        joysticks[i]->UpdateFromInput();
}

void InputService::BeginFrame() {
    // Touches that ended last frame leave; the rest remember where this frame starts.
    int kept = 0;
    for (int i = 0; i < _touchCount; ++i) {
        const TouchPhase phase = _touches[i].touch.phase;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
            continue;
        // `kept` never passes `i`, so no slot is overwritten before it is read, and touches stay
        // in the order they went down.
        _touches[kept++] = _touches[i];
    }
    _touchCount = kept;
    for (int i = 0; i < _touchCount; ++i) {
        TouchSlot& s = _touches[i];
        s.framePosition = s.touch.position;
        // endNextFrame is left alone here: EndFrame still needs it to finish a touch that began
        // and left in the previous frame.
        s.beganThisFrame = s.upThisFrame = s.canceledThisFrame = false;
    }
    for (ButtonState& b : _mouse)
        b.down = b.up = false;
    for (ButtonState& k : _keys)
        k.down = k.up = false;
}

void InputService::EndFrame() {
    for (int i = 0; i < _touchCount; ++i) {
        TouchSlot& s = _touches[i];
        Touch& t = s.touch;
        if (s.beganThisFrame) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2::zero();
            // A tap within one frame reads Began now and stores Ended. The next EndFrame reports
            // that Ended, and the BeginFrame after it drops the slot.
            s.endNextFrame = s.canceledThisFrame ? TouchPhase::Canceled
                             : s.upThisFrame     ? TouchPhase::Ended
                                                 : TouchPhase::Began;
            continue;
        }
        // Net movement over the frame, however many moves arrived: from (100, 50) via (110, 50) to
        // (130, 60) gives (30, 10).
        t.deltaPosition = t.position - s.framePosition;
        // Cancel is tested first, so a tap waiting to read Ended turns Canceled if ReleaseAll
        // arrives in that frame.
        if (s.canceledThisFrame || s.endNextFrame == TouchPhase::Canceled) {
            t.phase = TouchPhase::Canceled;
        } else if (s.upThisFrame || s.endNextFrame == TouchPhase::Ended) {
            t.phase = TouchPhase::Ended;
        } else {
            t.phase = t.deltaPosition == Vec2::zero() ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        s.endNextFrame = TouchPhase::Began;
    }
}

InputService::TouchSlot* InputService::FindSlot(int64_t sourceId) {
    for (int i = 0; i < _touchCount; ++i) {
        TouchSlot& s = _touches[i];
        // Fingers that already left this frame are skipped, so a source id reused within the frame
        // starts a new touch.
        if (s.sourceId == sourceId && !s.upThisFrame && !s.canceledThisFrame)
            return &s;
    }
    return nullptr;
}

// Ends because at most kMaxTouches ids are taken. With 0, 1 and 2 down, once the slot of 1 is
// dropped the next finger gets 1.
int InputService::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = false;
        for (int i = 0; i < _touchCount && !used; ++i)
            used = _touches[i].touch.fingerId == id;
        if (!used)
            return id;
    }
}

void InputService::FingerDown(int64_t sourceId, Vec2 position) {
    if (TouchSlot* s = FindSlot(sourceId)) {
        // A repeated down of a finger already down is only a move.
        s->touch.position = position;
        return;
    }
    // Touches that ended this frame still hold their slots. Later events of an ignored finger find
    // no slot and do nothing.
    if (_touchCount == kMaxTouches)
        return;  // further fingers are ignored, as phones do
    TouchSlot& s = _touches[_touchCount];
    // Slots are reused, so flags or a pending end from an earlier finger must be cleared.
    s = TouchSlot{};
    s.touch.fingerId = FreeFingerId();
    s.touch.position = position;
    s.sourceId = sourceId;
    s.framePosition = position;
    s.beganThisFrame = true;
    ++_touchCount;
}

void InputService::FingerMoved(int64_t sourceId, Vec2 position) {
    if (TouchSlot* s = FindSlot(sourceId))
        s->touch.position = position;
}

void InputService::FingerUp(int64_t sourceId, Vec2 position) {
    if (TouchSlot* s = FindSlot(sourceId)) {
        s->touch.position = position;
        s->upThisFrame = true;
    }
}

void InputService::FingerCanceled(int64_t sourceId) {
    // No position comes with a cancel, so the touch ends where it was last reported.
    if (TouchSlot* s = FindSlot(sourceId))
        s->canceledThisFrame = true;
}

void InputService::MouseMoved(Vec2 position) {
    _mousePosition = position;
}

void InputService::MouseButton(int button, bool down) {
    if (!ValidButton(button))
        return;
    ButtonState& b = _mouse[button];
    // Flags are set only on a change of `held`: repeated downs and stray releases are ignored,
    // while press and release in one frame leave down and up set and held false.
    if (down && !b.held) {
        b.down = true;
        b.held = true;
    } else if (!down && b.held) {
        b.up = true;
        b.held = false;
    }
}

void InputService::Key(KeyCode key, bool down) {
    if (!ValidKey(key))
        return;
    // Passed on before the change test below, so the arrow finger also sees repeats.
    _arrowFinger.Key(key, down);
    ButtonState& k = _keys[Index(key)];
    if (down && !k.held) {
        k.down = true;
        k.held = true;
    } else if (!down && k.held) {
        k.up = true;
        k.held = false;
    }
}

void InputService::ReleaseAll() {
    for (int i = 0; i < _touchCount; ++i) {
        TouchSlot& s = _touches[i];
        // A finger already lifted this frame keeps its normal end.
        if (!s.upThisFrame)
            s.canceledThisFrame = true;
    }
    // Going through MouseButton and Key gives an up flag only to what was held.
    for (int b = 0; b < kMouseButtons; ++b)
        MouseButton(b, false);
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        Key(static_cast<KeyCode>(k), false);
    _arrowFinger.Release();
}

// With a null backend InputPoll still runs and updates the joysticks, and SwapBackend can supply a
// backend later.
InputService& InstallInput(Engine& engine, std::unique_ptr<InputBackend> backend) {
    return engine.AddService<InputService>(std::move(backend));
}
