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

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/Input.h"

class HeadlessInput final : public InputBackend {
public:
    // --- mouse (button 0 unless given)
    HeadlessInput& MoveMouse(Vec2 position);
    // Moves the mouse there, then presses.
    HeadlessInput& PressMouse(Vec2 position, int button = 0);
    HeadlessInput& ReleaseMouse(int button = 0);

    // --- touches; `finger` is the script's own number for a finger
    HeadlessInput& TouchDown(int finger, Vec2 position);
    HeadlessInput& TouchMove(int finger, Vec2 position);
    HeadlessInput& TouchUp(int finger, Vec2 position);
    HeadlessInput& TouchCancel(int finger);
    // A finger moving in a straight line from `from` to `to` over `frames` frames after the
    // current one (it must already be down); leaves the cursor on the last of them.
    HeadlessInput& DragTouch(int finger, Vec2 from, Vec2 to, int frames);

    // --- keys
    HeadlessInput& KeyDown(KeyCode key);
    HeadlessInput& KeyUp(KeyCode key);

    HeadlessInput& LoseFocus();

    // --- the script cursor
    HeadlessInput& Wait(int frames = 1);
    // Back to the next frame to be polled, whatever a script queued ahead: for a driver that adds
    // input as it goes (the autoplayer), next to a script fed at the start.
    HeadlessInput& AtNextFrame() {
        _cursor = 0;
        return *this;
    }
    // Script frames not yet replayed (including empty ones up to the cursor).
    int pendingFrames() const { return static_cast<int>(_frames.size()); }

    void Poll(InputEventSink& sink) override;

private:
    enum class Kind {
        MouseMove,
        MouseButton,
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        Key,
        ReleaseAll
    };
    struct Event {
        Kind kind;
        Vec2 position;
        int64_t id = 0;  // button, finger or key
        bool down = false;
    };

    HeadlessInput& Add(Event e);

    std::deque<std::vector<Event>> _frames;
    int _cursor = 0;
};

// Installs an InputService fed by a new HeadlessInput and returns the script.
HeadlessInput& InstallHeadlessInput(Engine& engine);
