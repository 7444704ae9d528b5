/*
 * Turns the held state of four arrow keys into touch events. Key reports only set flags; the drive
 * call, made once a frame, compares them with whether the finger is down and so chooses between
 * landing, moving, lifting and doing nothing.
 */
#include "platform/ArrowKeyFinger.h"

#include "platform/Input.h"

namespace {
int ArrowIndex(KeyCode k) {
    switch (k) {
        case KeyCode::UpArrow:
            return 0;
        case KeyCode::DownArrow:
            return 1;
        case KeyCode::LeftArrow:
            return 2;
        case KeyCode::RightArrow:
            return 3;
        default:
            return -1;
    }
}
}  // namespace

void ArrowKeyFinger::Key(KeyCode key, bool down) {
    const int arrow = ArrowIndex(key);
    if (arrow >= 0)
        _arrows[arrow] = down;
}

void ArrowKeyFinger::Release() {
    for (bool& a : _arrows)
        a = false;
    _down = false;
}

Vec2 ArrowKeyFinger::Home(Vec2 screenSize) {
    return {screenSize.x * 0.5f, screenSize.y * 0.25f};
}

void ArrowKeyFinger::Drive(InputEventSink& sink, Vec2 screenSize, float reach) {
    // Opposite arrows cancel on their axis. Up and right give (1, 1), which normalizing shortens
    // to about (0.71, 0.71), so a diagonal reaches no farther than a straight push.
    const Vec2 push{(_arrows[3] ? 1.0f : 0.0f) - (_arrows[2] ? 1.0f : 0.0f),
                    (_arrows[0] ? 1.0f : 0.0f) - (_arrows[1] ? 1.0f : 0.0f)};
    const bool anyArrow = _arrows[0] || _arrows[1] || _arrows[2] || _arrows[3];
    const Vec2 home = Home(screenSize);
    if (!anyArrow) {
        if (_down)
            sink.FingerUp(kSourceId, home);
        _down = false;
        return;
    }
    if (!_down) {
        // The finger lands first and moves on the next frame, as a real one would.
        sink.FingerDown(kSourceId, home);
        _down = true;
        return;
    }
    sink.FingerMoved(kSourceId, home + push.normalized() * reach);
}
