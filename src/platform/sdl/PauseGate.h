#pragma once
// Pausing a window's game when the player looks away: the window is hidden or minimised (a page
// in the background, a locked phone) or, where asked, loses the focus. The game then takes no
// steps and no input; a tap, a click or a key resumes it, and that gesture (its moves and its
// release too) goes no further, so resuming never also taps a button under the finger.
//
// The window's event pump asks Filter for every event before handing it on.

#include <cstdint>

union SDL_Event;

class PauseGate {
public:
    struct Options {
        bool whenHidden = false;
        bool whenUnfocused = false;
    };
    explicit PauseGate(Options options) : _options(options) {}

    // True when `event` is the gate's: input while paused, or part of the resuming gesture.
    // Window events always pass on.
    bool Filter(const SDL_Event& event);
    bool paused() const { return _paused; }
    // Counts pauses (each time the game stops): the picture is drawn again under the veil.
    int pauses() const { return _pauses; }

private:
    enum class Gesture { None, Finger, Mouse, Key };

    Options _options;
    bool _paused = false;
    int _pauses = 0;
    Gesture _resume = Gesture::None;
    int64_t _resumeId = 0;
};
