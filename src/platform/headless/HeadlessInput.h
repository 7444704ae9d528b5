#pragma once
// Scripted input for tests and headless runs: events are queued on script frames and replayed,
// one script frame per engine frame, in the input phase.
//
//     HeadlessInput& input = InstallHeadlessInput(engine);
//     input.PressMouse({100, 200}).Wait(1).MoveMouse({130, 200}).Wait(1).ReleaseMouse();
//     engine.RunFrames(3);   // frame 1 press, frame 2 move (held), frame 3 release
//
// The cursor starts at the next frame to be polled; Wait(n) moves it n frames later. Whatever
// is not released stays held: an empty script frame is a frame in which nothing changes.
//
// The queue holds the events, not the frames between them: an event a million frames ahead costs
// what one on the next frame does, and a drag is one entry however many frames it lasts. Once the
// queue has grown to its peak, queueing and replaying allocate nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Input.h"

class HeadlessInput final : public InputBackend {
public:
    // Frames count from the first poll; the cursor never goes beyond this many frames ahead.
    static constexpr int64_t kMaxFramesAhead = int64_t{1} << 40;

    HeadlessInput();

    // --- mouse (button 0 unless given)
    HeadlessInput& MoveMouse(Vec2 position);
    // Moves the mouse there, then presses.
    HeadlessInput& PressMouse(Vec2 position, int button = 0);
    HeadlessInput& ReleaseMouse(int button = 0);
    // A button alone, where the mouse already is.
    HeadlessInput& MouseButton(int button, bool down);

    // --- touches; `finger` is the script's own number for a finger
    HeadlessInput& TouchDown(int64_t finger, Vec2 position);
    HeadlessInput& TouchMove(int64_t finger, Vec2 position);
    HeadlessInput& TouchUp(int64_t finger, Vec2 position);
    HeadlessInput& TouchCancel(int64_t finger);
    // A finger moving in a straight line from `from` to `to` over `frames` frames after the
    // current one (it must already be down); leaves the cursor on the last of them.
    HeadlessInput& DragTouch(int64_t finger, Vec2 from, Vec2 to, int64_t frames);

    // --- keys
    HeadlessInput& KeyDown(KeyCode key);
    HeadlessInput& KeyUp(KeyCode key);

    HeadlessInput& LoseFocus();

    // --- the script cursor
    HeadlessInput& Wait(int64_t frames = 1);
    // Back to the next frame to be polled, whatever a script queued ahead: for a driver that adds
    // input as it goes (the autoplayer), next to a script fed at the start.
    HeadlessInput& AtNextFrame() {
        _cursor = _polled + 1;
        return *this;
    }
    // Entries still queued (a drag counts once).
    size_t queuedEvents() const { return _queue.size(); }

    void Poll(InputEventSink& sink) override;

private:
    enum class Kind : uint8_t {
        MouseMove,
        MouseButton,
        FingerDown,
        FingerMove,
        FingerDrag,
        FingerUp,
        FingerCancel,
        Key,
        ReleaseAll
    };
    struct Event {
        int64_t frame = 0;
        // Order of queueing: events of one frame replay in it. A drag keeps its own on every
        // frame it moves on.
        uint64_t order = 0;
        Kind kind = Kind::MouseMove;
        bool down = false;
        int64_t id = 0;  // button, finger or key
        Vec2 position{};
        // A drag: from `position` to `to`, at step `step` of `steps` on `frame`.
        Vec2 to{};
        int64_t step = 0;
        int64_t steps = 0;
    };
    // The queue is a heap whose top is the earliest event.
    static bool Later(const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame > b.frame : a.order > b.order;
    }

    HeadlessInput& Add(Event e);
    void Push(const Event& e);

    std::vector<Event> _queue;
    uint64_t _order = 0;
    int64_t _polled = 0;  // frames polled so far
    int64_t _cursor = 1;  // the frame new events go on
};

// Installs an InputService fed by a new HeadlessInput and returns the script.
HeadlessInput& InstallHeadlessInput(Engine& engine);
