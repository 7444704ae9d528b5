// Replays scripted input one frame at a time.
#include "platform/headless/HeadlessInput.h"

// The cursor is an index into the queued frames, so missing frames up to it are added empty: with
// nothing queued and the cursor at 2, three frames are made and the event lands in the last.
HeadlessInput& HeadlessInput::Add(Event e) {
    while (static_cast<int>(_frames.size()) <= _cursor)
        _frames.emplace_back();
    _frames[static_cast<size_t>(_cursor)].push_back(e);
    return *this;
}

HeadlessInput& HeadlessInput::MoveMouse(Vec2 position) {
    return Add({Kind::MouseMove, position, 0, false});
}

HeadlessInput& HeadlessInput::PressMouse(Vec2 position, int button) {
    // The move goes first because Poll passes no position along with a button event.
    MoveMouse(position);
    return Add({Kind::MouseButton, position, button, true});
}

HeadlessInput& HeadlessInput::ReleaseMouse(int button) {
    return Add({Kind::MouseButton, {}, button, false});
}

HeadlessInput& HeadlessInput::TouchDown(int finger, Vec2 position) {
    return Add({Kind::FingerDown, position, finger, false});
}

HeadlessInput& HeadlessInput::TouchMove(int finger, Vec2 position) {
    return Add({Kind::FingerMove, position, finger, false});
}

HeadlessInput& HeadlessInput::TouchUp(int finger, Vec2 position) {
    return Add({Kind::FingerUp, position, finger, false});
}

HeadlessInput& HeadlessInput::TouchCancel(int finger) {
    return Add({Kind::FingerCancel, {}, finger, false});
}

HeadlessInput& HeadlessInput::DragTouch(int finger, Vec2 from, Vec2 to, int frames) {
    for (int i = 1; i <= frames; ++i) {
        // Waiting before each move leaves the current frame alone. From 0 to 10 over 5 frames
        // sends 2, 4, 6, 8 and 10; a count of zero or less queues nothing.
        Wait(1);
        TouchMove(finger, Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
    }
    return *this;
}

HeadlessInput& HeadlessInput::KeyDown(KeyCode key) {
    return Add({Kind::Key, {}, static_cast<int64_t>(key), true});
}

HeadlessInput& HeadlessInput::KeyUp(KeyCode key) {
    return Add({Kind::Key, {}, static_cast<int64_t>(key), false});
}

HeadlessInput& HeadlessInput::LoseFocus() {
    return Add({Kind::ReleaseAll, {}, 0, false});
}

HeadlessInput& HeadlessInput::Wait(int frames) {
    // Negative waits count as zero, so the cursor cannot move back.
    _cursor += frames > 0 ? frames : 0;
    return *this;
}

void HeadlessInput::Poll(InputEventSink& sink) {
    // Indices count from the front frame, which this poll uses up, so the cursor drops by one to
    // stay on the same script frame. This happens before the early return so that a wait also runs
    // down while nothing is queued.
    if (_cursor > 0)
        --_cursor;
    if (_frames.empty())
        return;
    for (const Event& e : _frames.front()) {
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
    // Removed only after the loop, which reads the events in place.
    _frames.pop_front();
}

HeadlessInput& InstallHeadlessInput(Engine& engine) {
    auto backend = std::make_unique<HeadlessInput>();
    HeadlessInput& script = *backend;
    InstallInput(engine, std::move(backend));
    return script;
}
