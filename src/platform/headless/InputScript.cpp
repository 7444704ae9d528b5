/*
 * Reads timed input commands from text and plays them into a HeadlessInput. Parse cuts the text
 * into lines and hands them to ReadLine, which checks one command and appends it to the script;
 * Load does the same for a file. Times stay in frames or seconds until a caller supplies the frame
 * time. LastFrame then tells how long the script runs, and Feed turns the commands into steps,
 * sorts them by frame and queues them, which has to happen before the input is first polled.
 */
#include "platform/headless/InputScript.h"

#include <algorithm>
#include <cmath>

#include "platform/headless/HeadlessInput.h"
#include "platform/headless/ScriptText.h"

namespace {
using Words = std::vector<std::string_view>;

// Built once, on first use, for the messages about a time or a duration beyond the limits.
const std::string& Limits() {
    static const std::string text =
        "at most " + std::to_string(InputScript::kMaxFrames) + " frames or " +
        std::to_string(static_cast<int64_t>(InputScript::kMaxSeconds)) + "s";
    return text;
}

// Lines of a replay that a script cannot play: frame ticks and screen changes (after a frame),
// the content digests and the end (on their own).
bool ReplayOnly(const Words& words) {
    // The first word is read without a check, so the list must not be empty; Parse has skipped
    // such lines by then.
    if (words[0] == "content" || words[0] == "end")
        return true;
    return words.size() >= 2 &&
           (words[1] == "ticks" || words[1] == "screen" || words[1] == "safe-area");
}
}  // namespace

// Frames pass through unchanged, while seconds are rounded to the nearest frame: 2.5s at a frame
// time of 0.02 is frame 125. Zero or a very short time gives 0, which LastFrame and Feed raise to
// 1.
int64_t InputScript::When::Frame(double frameTime) const {
    if (!seconds)
        return static_cast<int64_t>(value);
    // Far beyond any run, and still far from the integer limit.
    constexpr double kFarthest = 1e15;
    // The limit comes before the rounding, because llround has no defined result for a value
    // outside its integer range.
    return static_cast<int64_t>(std::llround(std::min(value / frameTime, kFarthest)));
}

// The first line that has words decides what the text is: the replay signature starts a header
// that is skipped up to `inputs`, and anything else is taken as a plain script. The first bad line
// ends the parse and nothing read before it is returned. Text without commands gives an empty
// script.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    InputScript script;
    int lineNumber = 0;
    // A replay reads from its `inputs` line on.
    enum class Part { Start, Header, Inputs } part = Part::Start;
    while (!text.empty()) {
        // Blank, comment and header lines count too, so the number in a message is the line's
        // place in the text.
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a newline `end` is npos: the line takes all that is left, and the emptied text
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const Words words = ScriptText::Words(ScriptText::WithoutComment(line));
        if (words.empty())
            continue;
        if (part == Part::Start) {
            // The words are joined again with single spaces, so the signature matches however it
            // was spaced.
            const bool replay =
                words.size() == 3 &&
                std::string(words[0]) + " " + std::string(words[1]) + " " + std::string(words[2]) ==
                    kReplaySignature;
            // In a plain script this first line is already a command, so it goes on to the checks
            // below instead of being skipped.
            part = replay ? Part::Header : Part::Inputs;
            if (replay)
                continue;
        }
        if (part == Part::Header) {
            if (words.size() == 1 && words[0] == "inputs")
                part = Part::Inputs;
            continue;
        }
        // This applies to plain scripts as well: such a line is passed over there without an
        // error.
        if (ReplayOnly(words))
            continue;
        if (std::string why = script.ReadLine(line); !why.empty()) {
            if (error != nullptr)
                *error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        }
    }
    return script;
}

// Returns an empty string when the line was read or holds no words, otherwise what is wrong with
// it. The command is stored and a finger number used up only after the last check, so a refused
// line leaves the script as it was.
std::string InputScript::ReadLine(std::string_view line, int64_t* frame) {
    const auto Quoted = [](std::string_view text) { return ScriptText::Quoted(text); };
    if (frame != nullptr)
        *frame = 0;
    // A time or duration; `tooLarge` is set for a well-formed one beyond the limits.
    auto readWhen = [](std::string_view word, bool allowZero,
                       bool& tooLarge) -> std::optional<When> {
        When when;
        tooLarge = false;
        if (!word.empty() && word.back() == 's') {
            when.seconds = true;
            word.remove_suffix(1);
        }
        const std::optional<double> value = ScriptText::Number(word);
        if (!value || *value < 0.0)
            return std::nullopt;
        // A frame count has to be whole: "2.5" is refused where "2.5s" is accepted.
        if (!when.seconds && *value != std::floor(*value))
            return std::nullopt;
        // "0" is refused as the time of a command because frames count from 1, but "0s" passes and
        // ends up on frame 1. A duration may be zero in either form.
        if (!allowZero && !when.seconds && *value < 1.0)
            return std::nullopt;
        if (*value > (when.seconds ? kMaxSeconds : static_cast<double>(kMaxFrames))) {
            tooLarge = true;
            return std::nullopt;
        }
        when.value = *value;
        return when;
    };
    const Words words = ScriptText::Words(ScriptText::WithoutComment(line));
    if (words.empty())
        return {};
    if (words.size() < 2)
        return "expected a time and a command, e.g. \"2s tap 0.5 0.5\"";
    Command command;
    bool tooLarge = false;
    // A time that is too late also comes back empty, so `tooLarge` has to be tested first to give
    // the more exact message.
    const std::optional<When> when = readWhen(words[0], false, tooLarge);
    if (tooLarge)
        return Quoted(words[0]) + " is too late: a time is " + Limits();
    if (!when)
        return Quoted(words[0]) + " is not a time: a frame number from 1, or seconds such as 2.5s";
    command.when = *when;
    // For "finger" and "button" the op is provisional: their arguments choose the final one in the
    // switch below.
    static constexpr std::pair<std::string_view, InputScript::Op> kOps[] = {
        {"tap", Op::Tap},
        {"drag", Op::Drag},
        {"press", Op::Press},
        {"move", Op::Move},
        {"release", Op::Release},
        {"click", Op::Click},
        {"key", Op::Key},
        {"keydown", Op::KeyDown},
        {"keyup", Op::KeyUp},
        {"finger", Op::FingerMove},
        {"mouse", Op::Mouse},
        {"button", Op::ButtonDown},
        {"lose-focus", Op::LoseFocus},
    };
    const auto* found = std::find_if(std::begin(kOps), std::end(kOps),
                                     [&](const auto& op) { return op.first == words[1]; });
    if (found == std::end(kOps)) {
        return "unknown command " + Quoted(words[1]) +
               " (tap, drag, press, move, release, click, key, keydown, keyup, finger, mouse, "
               "button, lose-focus)";
    }
    command.op = found->second;
    // Indexes now count from the word after the command.
    Words args(words.begin() + 2, words.end());
    const std::string name(words[1]);
    std::string why;
    // Leaves its message in `why`, so a case can chain several checks in one condition and return
    // whichever failed. It has to come first in the chain: readFraction and readPixels index the
    // arguments without looking at how many there are.
    auto expect = [&](size_t count, const char* form) -> bool {
        if (args.size() == count)
            return true;
        why = name + " takes " + form;
        return false;
    };
    auto readFraction = [&](size_t at, Vec2& out) -> bool {
        const std::optional<double> x = ScriptText::Number(args[at]);
        const std::optional<double> y = ScriptText::Number(args[at + 1]);
        if (!x || !y || *x < 0.0 || *x > 1.0 || *y < 0.0 || *y > 1.0) {
            why = "positions are screen fractions from 0 to 1, not " +
                  Quoted(std::string(args[at]) + " " + std::string(args[at + 1]));
            return false;
        }
        out = {static_cast<float>(*x), static_cast<float>(*y)};
        return true;
    };
    // A number out of range becomes empty, so it takes the same error path as a word that is not a
    // number.
    auto pixels = [](std::optional<float> v) {
        return v && std::fabs(*v) <= kMaxPixels ? v : std::nullopt;
    };
    const std::string pixelRange = "pixels from -" +
                                   std::to_string(static_cast<int64_t>(kMaxPixels)) + " to " +
                                   std::to_string(static_cast<int64_t>(kMaxPixels));
    // A position in pixels, then the moves of the frames after it, each DX,DY.
    auto readPixels = [&](size_t at, Command& c) -> bool {
        const std::optional<float> x = pixels(ScriptText::Float(args[at]));
        const std::optional<float> y = pixels(ScriptText::Float(args[at + 1]));
        if (!x || !y) {
            why = "positions here are " + pixelRange + ", not " +
                  Quoted(std::string(args[at]) + " " + std::string(args[at + 1]));
            return false;
        }
        c.from = {*x, *y};
        int64_t frames = 0;
        // Each further argument is one move, relative to the position before it: "3,-2" comes one
        // frame later, "+10:3,-2" ten frames later.
        for (size_t i = at + 2; i < args.size(); ++i) {
            std::string_view item = args[i];
            std::optional<int64_t> after = 1;
            if (item.starts_with('+')) {
                // In "+10:3,-2" the colon is at 3, so the count is the 2 characters after the
                // plus, and "3,-2" is left as the move. Without a colon the count and the item
                // both come out empty, and the check below refuses them.
                const size_t colon = item.find(':');
                after = colon == std::string_view::npos
                            ? std::nullopt
                            : ScriptText::Integer(item.substr(1, colon - 1));
                item =
                    colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
            }
            const size_t comma = item.find(',');
            const std::optional<float> dx = comma == std::string_view::npos
                                                ? std::nullopt
                                                : pixels(ScriptText::Float(item.substr(0, comma)));
            const std::optional<float> dy = comma == std::string_view::npos
                                                ? std::nullopt
                                                : pixels(ScriptText::Float(item.substr(comma + 1)));
            if (!after || *after < 1 || *after > kMaxFrames || !dx || !dy) {
                // The argument is quoted whole, since `item` may have lost its prefix by now.
                why = "a move is DX,DY or +FRAMES:DX,DY, in " + pixelRange + ", not " +
                      Quoted(args[i]);
                return false;
            }
            // The total is limited as well as each wait, so a long list of moves cannot last
            // longer than one wait may.
            frames += *after;
            if (frames > kMaxFrames) {
                why = "moves that last more than " + std::to_string(kMaxFrames) + " frames";
                return false;
            }
            c.moves.push_back({*after, {*dx, *dy}});
        }
        return true;
    };
    switch (command.op) {
        case Op::Tap:
        case Op::Click:
        case Op::Press:
        case Op::Move:
            if (!expect(2, "a position: X Y") || !readFraction(0, command.from))
                return why;
            break;
        case Op::Drag: {
            if (!expect(5, "two positions and a duration: X0 Y0 X1 Y1 DURATION") ||
                !readFraction(0, command.from) || !readFraction(2, command.to)) {
                return why;
            }
            // Zero is allowed here; LastFrame and Feed stretch it to one frame of movement.
            const std::optional<When> duration = readWhen(args[4], true, tooLarge);
            if (tooLarge)
                return Quoted(args[4]) + " is too long: a duration is " + Limits();
            if (!duration)
                return Quoted(args[4]) + " is not a duration";
            command.duration = *duration;
            break;
        }
        case Op::Release:
        case Op::LoseFocus:
            if (!expect(0, "nothing"))
                return why;
            break;
        case Op::Key:
        case Op::KeyDown:
        case Op::KeyUp:
            if (!expect(1, "a key name, e.g. Return"))
                return why;
            command.key = KeyCodeFromName(args[0]);
            if (command.key == KeyCode::None)
                return "unknown key " + Quoted(args[0]);
            break;
        case Op::FingerMove: {
            const char* form =
                "a number and what it does: ID down|up PX PY, ID move PX PY "
                "[DX,DY ...] or ID cancel";
            // The number is read only if there is an argument, and the size test below comes
            // before args[1] is used.
            const std::optional<int64_t> id =
                args.empty() ? std::nullopt : ScriptText::Integer(args[0]);
            if (args.size() < 2 || !id)
                return name + " takes " + form;
            command.finger = *id;
            const std::string_view what = args[1];
            // With the number and the verb gone, the position is at args[0], where readPixels is
            // told to look: "finger 7 move 100 200 5,0" leaves "100 200 5,0". `what` is a view of
            // the text and not of the list, so it outlives the erase.
            args.erase(args.begin(), args.begin() + 2);
            if (what == "cancel") {
                command.op = Op::FingerCancel;
                if (!expect(0, "nothing after cancel"))
                    return why;
            } else if (what == "down" || what == "up") {
                command.op = what == "down" ? Op::FingerDown : Op::FingerUp;
                // The count of exactly 2 also keeps moves out of a down or an up, which readPixels
                // would otherwise accept.
                if (!expect(2, "a position in pixels after down or up: PX PY") ||
                    !readPixels(0, command))
                    return why;
            } else if (what == "move") {
                if (args.size() < 2)
                    return name + " move takes a position in pixels and moves: PX PY [DX,DY ...]";
                if (!readPixels(0, command))
                    return why;
            } else {
                return name + " takes " + form;
            }
            break;
        }
        case Op::Mouse:
            if (args.size() < 2)
                return "mouse takes a position in pixels and moves: PX PY [DX,DY ...]";
            if (!readPixels(0, command))
                return why;
            break;
        case Op::ButtonDown: {
            // With a wrong number of arguments `button` stays empty, and the condition below stops
            // before it reads args[1].
            const std::optional<int64_t> button =
                args.size() == 2 ? ScriptText::Integer(args[0]) : std::nullopt;
            if (!button || *button < 0 || *button >= InputService::kMouseButtons ||
                (args[1] != "down" && args[1] != "up")) {
                return "button takes a button and down or up: 0 (primary), 1 or 2, e.g. "
                       "\"button 0 down\"";
            }
            // The button number travels in the finger field up to Feed, which passes it to
            // MouseButton.
            command.finger = *button;
            command.op = args[1] == "down" ? Op::ButtonDown : Op::ButtonUp;
            break;
        }
        default:
            break;
    }
    // Taps and drags take a new number each, so two that overlap in time are two fingers. Press,
    // move and release share finger 1, which lets a release find the press it belongs to. The ids
    // of finger and button lines stay as read.
    if (command.op == Op::Tap || command.op == Op::Drag)
        command.finger = _nextFinger++;
    else if (command.op == Op::Press || command.op == Op::Move || command.op == Op::Release)
        command.finger = 1;
    // A time in seconds has no frame until the frame time is known, so the caller keeps the 0 set
    // at the start.
    if (frame != nullptr && !command.when.seconds)
        *frame = static_cast<int64_t>(command.when.value);
    _commands.push_back(std::move(command));
    return {};
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::string text;
    if (!ScriptText::ReadFile(path, text, error))
        return std::nullopt;
    std::string why;
    std::optional<InputScript> script = Parse(text, &why);
    if (!script && error != nullptr)
        *error = path + ": " + why;
    return script;
}

// Has to count frames the way Feed places them, or a run of this length would cut off the end of
// the script. An empty script gives 0.
int64_t InputScript::LastFrame(double frameTime) const {
    int64_t last = 0;
    for (const Command& c : _commands) {
        int64_t frame = std::max<int64_t>(1, c.when.Frame(frameTime));
        // The moves take the duration, at least one frame, and the release one more.
        if (c.op == Op::Drag)
            frame += std::max<int64_t>(1, c.duration.Frame(frameTime)) + 1;
        else if (c.op == Op::Tap || c.op == Op::Click || c.op == Op::Key)
            frame += 1;
        // The waits add up: moves after 1, 1 and 10 frames end 12 frames after the command.
        for (const Command::Step& move : c.moves)
            frame += move.after;
        last = std::max(last, frame);
    }
    return last;
}

// Needs an input that has not been polled and whose cursor is on frame 1, because steps are placed
// by counting from there. Positions given as fractions are scaled by `screenSize`; those of finger
// and mouse lines are pixels already.
void InputScript::Feed(HeadlessInput& input, double frameTime, Vec2 screenSize,
                       int64_t lastFrame) const {
    // Every command becomes steps on frames (a drag's moves are one step); they are queued in
    // frame order, and within a frame in the order of the file.
    struct Step {
        int64_t frame;
        Op op;
        Vec2 position;
        Vec2 to;
        int64_t frames;  // of a drag's moves
        KeyCode key;
        int64_t finger;  // or a mouse button
        bool down;
    };
    std::vector<Step> steps;
    steps.reserve(_commands.size() * 2);
    auto pixels = [&](Vec2 fraction) {
        return Vec2(fraction.x * screenSize.x, fraction.y * screenSize.y);
    };
    auto add = [&](const Step& step) {
        // Steps are dropped one at a time: a tap on the last frame keeps its press and loses its
        // release. A drag's moves are one step, kept whole if they start in time.
        if (step.frame <= lastFrame)
            steps.push_back(step);
    };
    for (const Command& c : _commands) {
        const int64_t frame = std::max<int64_t>(1, c.when.Frame(frameTime));
        const Vec2 from = pixels(c.from);
        switch (c.op) {
            case Op::Tap:
                add({frame, Op::Press, from, {}, 0, KeyCode::None, c.finger, true});
                add({frame + 1, Op::Release, from, {}, 0, KeyCode::None, c.finger, false});
                break;
            case Op::Drag: {
                const Vec2 to = pixels(c.to);
                const int64_t frames = std::max<int64_t>(1, c.duration.Frame(frameTime));
                // A drag on frame 10 lasting 5 frames is pressed on 10, moves on 11 to 15 and is
                // released on 16. The press has to be added before the moves, as both carry the
                // same frame.
                add({frame, Op::Press, from, {}, 0, KeyCode::None, c.finger, true});
                add({frame, Op::Drag, from, to, frames, KeyCode::None, c.finger, true});
                add({frame + frames + 1, Op::Release, to, {}, 0, KeyCode::None, c.finger, false});
                break;
            }
            case Op::Press:
            case Op::Move:
                add({frame, c.op, from, {}, 0, KeyCode::None, c.finger, true});
                break;
            case Op::Release:
                // The command has no position; the loop that queues the steps fills in where
                // finger 1 last was.
                add({frame, Op::Release, {}, {}, 0, KeyCode::None, c.finger, false});
                break;
            case Op::Click:
                // Both halves of a click keep the same op, and `down` tells the press from the
                // release.
                add({frame, Op::Click, from, {}, 0, KeyCode::None, 0, true});
                add({frame + 1, Op::Click, from, {}, 0, KeyCode::None, 0, false});
                break;
            case Op::Key:
                add({frame, Op::Key, {}, {}, 0, c.key, 0, true});
                add({frame + 1, Op::Key, {}, {}, 0, c.key, 0, false});
                break;
            case Op::KeyDown:
            case Op::KeyUp:
                // Both commands become the same kind of step as the halves of a key stroke, told
                // apart by `down`.
                add({frame, Op::Key, {}, {}, 0, c.key, 0, c.op == Op::KeyDown});
                break;
            case Op::FingerMove:
            case Op::Mouse: {
                // Moved by each step a frame later, added as the recording measured it.
                Vec2 at = c.from;
                // From frame 10 at 100,200, the moves "5,0 +3:5,0" give 105,200 on frame 11 and
                // 110,200 on frame 14.
                add({frame, c.op, at, {}, 0, KeyCode::None, c.finger, true});
                int64_t next = frame;
                for (const Command::Step& move : c.moves) {
                    at = at + move.by;
                    next += move.after;
                    add({next, c.op, at, {}, 0, KeyCode::None, c.finger, true});
                }
                break;
            }
            case Op::FingerDown:
            case Op::FingerUp:
            case Op::FingerCancel:
            case Op::ButtonDown:
            case Op::ButtonUp:
            case Op::LoseFocus:
                // Each of these is one step; the finger field is a button number for the two
                // button ops, and LoseFocus uses neither it nor the position.
                add({frame, c.op, c.from, {}, 0, KeyCode::None, c.finger, true});
                break;
        }
    }
    // Commands may stand in any order in the file, but the cursor below only goes forward, hence
    // the sort. It has to be stable: a drag's moves share a frame with its press and must stay
    // behind it.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    // Where the held finger last was, so a release lifts it there.
    Vec2 held;
    // Follows the input's own cursor, so whatever moves that one has to bring it back to this
    // frame before the next step.
    int64_t cursor = 1;
    for (const Step& s : steps) {
        if (s.frame > cursor) {
            input.Wait(s.frame - cursor);
            cursor = s.frame;
        }
        switch (s.op) {
            case Op::Press:
                input.TouchDown(s.finger, s.position);
                if (s.finger == 1)
                    held = s.position;
                break;
            case Op::Move:
                input.TouchMove(s.finger, s.position);
                if (s.finger == 1)
                    held = s.position;
                break;
            // With the cursor on 10 and 5 frames, DragTouch leaves the input on 15; AtNextFrame
            // takes it to 1 and Wait(9) back to 10, so a tap on frame 12 can still be queued in
            // its place.
            case Op::Drag:
                // Moves from the frame after the press; the cursor comes back for the steps of
                // the frames in between (nothing has been polled yet: frame 1 is the next).
                input.DragTouch(s.finger, s.position, s.to, s.frames)
                    .AtNextFrame()
                    .Wait(cursor - 1);
                break;
            case Op::Release:
                // Finger 1 lifts where the last press or move put it; a tap or a drag brings its
                // own end position.
                input.TouchUp(s.finger, s.finger == 1 ? held : s.position);
                break;
            case Op::Click:
                // The release carries no position, so the button comes up wherever the mouse is by
                // then.
                if (s.down)
                    input.PressMouse(s.position);
                else
                    input.ReleaseMouse();
                break;
            case Op::Key:
                if (s.down)
                    input.KeyDown(s.key);
                else
                    input.KeyUp(s.key);
                break;
            case Op::FingerDown:
                input.TouchDown(s.finger, s.position);
                break;
            case Op::FingerMove:
                input.TouchMove(s.finger, s.position);
                break;
            case Op::FingerUp:
                input.TouchUp(s.finger, s.position);
                break;
            case Op::FingerCancel:
                input.TouchCancel(s.finger);
                break;
            case Op::Mouse:
                input.MoveMouse(s.position);
                break;
            case Op::ButtonDown:
            case Op::ButtonUp:
                // Here the finger field is the button number, which ReadLine has checked to be in
                // range.
                input.MouseButton(static_cast<int>(s.finger), s.op == Op::ButtonDown);
                break;
            case Op::LoseFocus:
                input.LoseFocus();
                break;
            default:  // taps, drags and keys come as presses, releases and keys
                break;
        }
    }
}
