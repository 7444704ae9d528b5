#pragma once
// The arrow keys standing in for a finger on the on-screen joystick, whatever reports the keys
// (a window's keyboard, an input script): while any arrow is held, a pretend finger is down at a
// home point in the lower middle of the screen and, from the frame after it lands, pushed one
// joystick radius from it in the arrows' direction (diagonals included); it lifts when the last
// arrow goes up. The input service feeds it every key and drives it after each poll, so the game
// plays from the keyboard exactly as it does from a touch screen. The keys still read as keys.

#include <cstdint>

#include "platform/Math.h"

// From platform/Input.h, which holds an ArrowKeyFinger in its service.
enum class KeyCode : int;
class InputEventSink;

class ArrowKeyFinger {
public:
    // The finger's source id among the backends' own.
    static constexpr int64_t kSourceId = -1000;

    // Notes a key going down or up (anything but an arrow is ignored).
    void Key(KeyCode key, bool down);
    // Focus lost: every arrow is up and the finger gone (the service cancels its touch).
    void Release();
    // What the finger does this frame, after the frame's events: lands, moves, lifts or nothing.
    // `reach` is the joystick's radius.
    void Drive(InputEventSink& sink, Vec2 screenSize, float reach);

    // Where the finger rests on a screen this big.
    static Vec2 Home(Vec2 screenSize);

private:
    bool _arrows[4] = {};  // up, down, left, right
    bool _down = false;
};
