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
// and, as a backend reports them (what a replay records), in pixels:
//
//     WHEN finger ID down|up PX PY      a finger of the script's own number
//     WHEN finger ID move PX PY [MOVE ...]   moved there, then by each MOVE on a later frame
//     WHEN finger ID cancel
//     WHEN mouse PX PY [MOVE ...]       the mouse pointer, the same way
//     WHEN button B down|up             mouse button 0 (primary), 1 or 2
//     WHEN lose-focus                   fingers canceled, buttons and keys released
//
// WHEN is a frame number (1 is the first frame the game runs) or seconds of game clock with an
// `s` ("2.5s", frame = seconds / frame time, rounded). DURATION is frames or seconds the same
// way. Both are at most kMaxFrames frames or kMaxSeconds seconds. X and Y are fractions of the
// screen, 0 to 1, from its bottom-left corner (y up), as the engine's screen coordinates are; PX
// and PY pixels from the same corner; a MOVE is DX,DY in pixels on the next frame, or +N:DX,DY
// N frames after the one before. Key names are those of KeyCode ("Return", "Space", "W").
// Commands may come in any order; those of one frame run in file order.
//
// A replay file (its first line `tracklayer replay 1`) reads as the script of its inputs: the
// header before its `inputs` line and what only a replay holds (frame ticks, screen changes,
// content digests, its end) are passed over.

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
    // The farthest a pixel position or move may be from the screen's corner.
    static constexpr float kMaxPixels = 1'000'000.0f;
    // The first line of a replay file.
    static constexpr std::string_view kReplaySignature = "tracklayer replay 1";

    // A parsed script, or nullopt with `error` set to "line N: what is wrong".
    static std::optional<InputScript> Parse(std::string_view text, std::string* error);
    // The same for a file; `error` then starts with the path ("win.txt: line 2: ...").
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    // Reads one line into the script: "" when it was taken (a blank line or a comment adds
    // nothing), else what is wrong with it. `frame`, when given, is set to the line's frame
    // (0 for a line without a command, or a time in seconds).
    std::string ReadLine(std::string_view line, int64_t* frame = nullptr);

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
    enum class Op {
        Tap,
        Drag,
        Press,
        Move,
        Release,
        Click,
        Key,
        KeyDown,
        KeyUp,
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        Mouse,
        ButtonDown,
        ButtonUp,
        LoseFocus,
    };
    struct Command {
        When when;
        Op op = Op::Tap;
        Vec2 from;
        Vec2 to;
        When duration;
        KeyCode key = KeyCode::None;
        int64_t finger = 0;  // a finger's number, or a mouse button
        struct Step {
            int64_t after;  // frames after the previous one
            Vec2 by;
        };
        std::vector<Step> moves;  // a finger's or the mouse's moves on later frames
    };

    std::vector<Command> _commands;
    int64_t _nextFinger = 2;  // finger 1 is the one press / move / release hold
};
