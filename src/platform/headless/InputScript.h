#pragma once
// A script of timed inputs for headless runs (`tracklayer sim --input FILE`), fed through the
// headless input backend so the game sees exactly what a finger or a keyboard gives. One
// command a line; `#` starts a comment:
//
//     WHEN tap X Y                      a finger down and up on the next frame
//     WHEN drag X0 Y0 X1 Y1 DURATION    down, moving in a straight line for DURATION, then up
//     WHEN press X Y | move X Y | release   the held finger, step by step
//     WHEN click X Y                    the primary mouse button pressed and released
//     WHEN key NAME                     a key pressed and released on the next frame
//     WHEN keydown NAME | keyup NAME
//
// WHEN is a frame number (1 is the first frame the game runs) or seconds of game clock with an
// `s` ("2.5s", frame = seconds / frame time, rounded). DURATION is frames or seconds the same
// way. Both are at most kMaxFrames frames or kMaxSeconds seconds. X and Y are fractions of the
// screen, 0 to 1, from its bottom-left corner (y up), as the engine's screen coordinates are. Key
// names are those of KeyCode ("Return", "Space", "W"). Commands may come in any order; those of one
// frame run in file order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

class HeadlessInput;

class InputScript {
public:
    // The latest time and the longest duration a script may give.
    static constexpr int64_t kMaxFrames = 100'000'000;
    static constexpr double kMaxSeconds = 1'000'000.0;

    // A parsed script, or nullopt with `error` set to "line N: what is wrong".
    static std::optional<InputScript> Parse(std::string_view text, std::string* error);
    // The same for a file; `error` then starts with the path ("win.txt: line 2: ...").
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    // Queues every command on `input`, whose cursor must stand at frame 1 (nothing queued yet).
    // What would happen after `lastFrame` (the run's last frame) is left out.
    void Feed(HeadlessInput& input, double frameTime, Vec2 screenSize,
              int64_t lastFrame = kMaxFrames) const;
    // The last frame on which the script does something, for the frame time given.
    int64_t LastFrame(double frameTime) const;
    size_t commandCount() const { return _commands.size(); }

private:
    struct When {
        double value = 0.0;
        bool seconds = false;
        int64_t Frame(double frameTime) const;
    };
    enum class Op { Tap, Drag, Press, Move, Release, Click, Key, KeyDown, KeyUp };
    struct Command {
        When when;
        Op op = Op::Tap;
        Vec2 from;
        Vec2 to;
        When duration;
        KeyCode key = KeyCode::None;
        int finger = 0;
    };

    std::vector<Command> _commands;
};
