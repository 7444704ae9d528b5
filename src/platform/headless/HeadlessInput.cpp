// Replays scripted input one frame at a time.
#include "platform/headless/HeadlessInput.h"

#include <algorithm>

HeadlessInput::HeadlessInput() {
    // A script's first events and a driver's finger fit without growing.
    _queue.reserve(64);
}

void HeadlessInput::Push(const Event& e) {
    _queue.push_back(e);
    // Later compares the frame first and then the order, so the front is the next event to replay
    // even when a driver queues something ahead of an older script.
    std::push_heap(_queue.begin(), _queue.end(), Later);
}

HeadlessInput& HeadlessInput::Add(Event e) {
    // Frame and order are stamped here, over whatever the caller left in them. Push alone keeps
    // both, which a drag needs when it is queued again.
    e.frame = _cursor;
    e.order = _order++;
    Push(e);
    return *this;
}

HeadlessInput& HeadlessInput::MoveMouse(Vec2 position) {
    return Add({.kind = Kind::MouseMove, .position = position});
}

HeadlessInput& HeadlessInput::PressMouse(Vec2 position, int button) {
    // Queued first, the move has the lower order number, so the sink knows the position before the
    // button goes down.
    MoveMouse(position);
    return Add({.kind = Kind::MouseButton, .down = true, .id = button, .position = position});
}

HeadlessInput& HeadlessInput::ReleaseMouse(int button) {
    return MouseButton(button, false);
}

HeadlessInput& HeadlessInput::MouseButton(int button, bool down) {
    return Add({.kind = Kind::MouseButton, .down = down, .id = button});
}

HeadlessInput& HeadlessInput::TouchDown(int64_t finger, Vec2 position) {
    return Add({.kind = Kind::FingerDown, .id = finger, .position = position});
}

HeadlessInput& HeadlessInput::TouchMove(int64_t finger, Vec2 position) {
    return Add({.kind = Kind::FingerMove, .id = finger, .position = position});
}

HeadlessInput& HeadlessInput::TouchUp(int64_t finger, Vec2 position) {
    return Add({.kind = Kind::FingerUp, .id = finger, .position = position});
}

HeadlessInput& HeadlessInput::TouchCancel(int64_t finger) {
    return Add({.kind = Kind::FingerCancel, .id = finger});
}

HeadlessInput& HeadlessInput::DragTouch(int64_t finger, Vec2 from, Vec2 to, int64_t frames) {
    if (frames <= 0)
        return *this;
    frames = std::min(frames, kMaxFramesAhead);
    // With the cursor on 5 and 3 frames, the entry goes on frame 6, the moves come on 6, 7 and 8,
    // and the last Wait leaves the cursor on 8.
    Wait(1);
    Add({.kind = Kind::FingerDrag,
         .id = finger,
         .position = from,
         .to = to,
         .step = 1,
         .steps = frames});
    return Wait(frames - 1);
}

HeadlessInput& HeadlessInput::KeyDown(KeyCode key) {
    return Add({.kind = Kind::Key, .down = true, .id = static_cast<int64_t>(key)});
}

HeadlessInput& HeadlessInput::KeyUp(KeyCode key) {
    return Add({.kind = Kind::Key, .down = false, .id = static_cast<int64_t>(key)});
}

HeadlessInput& HeadlessInput::LoseFocus() {
    return Add({.kind = Kind::ReleaseAll});
}

HeadlessInput& HeadlessInput::Wait(int64_t frames) {
    // The inner limit keeps the sum from overflowing; the outer one holds the cursor within reach
    // of the frames polled. A wait of zero or less changes nothing.
    if (frames > 0)
        _cursor = std::min(_cursor + std::min(frames, kMaxFramesAhead), _polled + kMaxFramesAhead);
    return *this;
}

void HeadlessInput::Poll(InputEventSink& sink) {
    const int64_t frame = ++_polled;
    // The frame being polled is closed to new events, so a cursor left behind moves to the next
    // one; a cursor further ahead stays.
    _cursor = std::max(_cursor, frame + 1);
    while (!_queue.empty() && _queue.front().frame <= frame) {
        std::pop_heap(_queue.begin(), _queue.end(), Later);
        // Copied out, because the Push of a drag below can reorder or reallocate the queue.
        const Event e = _queue.back();
        _queue.pop_back();
        switch (e.kind) {
            case Kind::MouseMove:
                sink.MouseMoved(e.position);
                break;
            case Kind::MouseButton:
                sink.MouseButton(static_cast<int>(e.id), e.down);
                break;
            case Kind::FingerDown:
                sink.FingerDown(e.id, e.position);
                break;
            case Kind::FingerMove:
                sink.FingerMoved(e.id, e.position);
                break;
            case Kind::FingerDrag: {
                // Steps count from 1: over 4 frames t is 0.25, 0.5, 0.75 and 1, so the start is
                // not sent again.
                const float t = static_cast<float>(e.step) / static_cast<float>(e.steps);
                sink.FingerMoved(e.id, Vec2::Lerp(e.position, e.to, t));
                if (e.step < e.steps) {
                    // Queued for the next frame, the drag is not met again in this poll.
                    Event next = e;
                    next.frame = frame + 1;
                    ++next.step;
                    Push(next);
                }
                break;
            }
            case Kind::FingerUp:
                sink.FingerUp(e.id, e.position);
                break;
            case Kind::FingerCancel:
                sink.FingerCanceled(e.id);
                break;
            case Kind::Key:
                sink.Key(static_cast<KeyCode>(e.id), e.down);
                break;
            case Kind::ReleaseAll:
                sink.ReleaseAll();
                break;
        }
    }
}

HeadlessInput& InstallHeadlessInput(Engine& engine) {
    auto backend = std::make_unique<HeadlessInput>();
    // Taken before the pointer is moved away; it stays good only while the new owner keeps the
    // backend.
    HeadlessInput& script = *backend;
    InstallInput(engine, std::move(backend));
    return script;
}
