#include "platform/headless/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/headless/HeadlessInput.h"

namespace {
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::optional<double> Number(std::string_view text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}
}  // namespace

int64_t InputScript::When::Frame(double frameTime) const {
    if (!seconds)
        return static_cast<int64_t>(value);
    // Far beyond any run, and still far from the integer limit.
    constexpr double kFarthest = 1e15;
    return static_cast<int64_t>(std::llround(std::min(value / frameTime, kFarthest)));
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    InputScript script;
    int lineNumber = 0;
    int nextFinger = 2;  // finger 1 is the one press / move / release hold
    auto fail = [&](const std::string& message) {
        if (error != nullptr)
            *error = "line " + std::to_string(lineNumber) + ": " + message;
        return std::nullopt;
    };
    // A time or duration; `tooLarge` is set for a well-formed one beyond the limits.
    auto readWhen = [](std::string_view word, bool allowZero,
                       bool& tooLarge) -> std::optional<When> {
        When when;
        tooLarge = false;
        if (!word.empty() && word.back() == 's') {
            when.seconds = true;
            word.remove_suffix(1);
        }
        const std::optional<double> value = Number(word);
        if (!value || *value < 0.0)
            return std::nullopt;
        if (!when.seconds && *value != std::floor(*value))
            return std::nullopt;
        if (!allowZero && !when.seconds && *value < 1.0)
            return std::nullopt;
        if (*value > (when.seconds ? kMaxSeconds : static_cast<double>(kMaxFrames))) {
            tooLarge = true;
            return std::nullopt;
        }
        when.value = *value;
        return when;
    };
    const std::string limits = "at most " + std::to_string(kMaxFrames) + " frames or " +
                               std::to_string(static_cast<int64_t>(kMaxSeconds)) + "s";
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty())
            continue;
        if (words.size() < 2)
            return fail("expected a time and a command, e.g. \"2s tap 0.5 0.5\"");
        Command command;
        bool tooLarge = false;
        const std::optional<When> when = readWhen(words[0], false, tooLarge);
        if (tooLarge)
            return fail(Quoted(words[0]) + " is too late: a time is " + limits);
        if (!when) {
            return fail(Quoted(words[0]) +
                        " is not a time: a frame number from 1, or seconds such as 2.5s");
        }
        command.when = *when;
        static constexpr std::pair<std::string_view, InputScript::Op> kOps[] = {
            {"tap", Op::Tap},   {"drag", Op::Drag},       {"press", Op::Press},
            {"move", Op::Move}, {"release", Op::Release}, {"click", Op::Click},
            {"key", Op::Key},   {"keydown", Op::KeyDown}, {"keyup", Op::KeyUp},
        };
        const auto* found = std::find_if(std::begin(kOps), std::end(kOps),
                                         [&](const auto& op) { return op.first == words[1]; });
        if (found == std::end(kOps)) {
            return fail("unknown command " + Quoted(words[1]) +
                        " (tap, drag, press, move, release, click, key, keydown, keyup)");
        }
        command.op = found->second;
        const std::vector<std::string_view> args(words.begin() + 2, words.end());
        auto expect = [&](size_t count, const char* form) -> bool {
            if (args.size() == count)
                return true;
            fail(std::string(words[1]) + " takes " + form);
            return false;
        };
        auto readPoint = [&](size_t at, Vec2& out) -> bool {
            const std::optional<double> x = Number(args[at]);
            const std::optional<double> y = Number(args[at + 1]);
            if (!x || !y || *x < 0.0 || *x > 1.0 || *y < 0.0 || *y > 1.0) {
                std::string both(args[at]);
                both += ' ';
                both += args[at + 1];
                fail("positions are screen fractions from 0 to 1, not " + Quoted(both));
                return false;
            }
            out = {static_cast<float>(*x), static_cast<float>(*y)};
            return true;
        };
        switch (command.op) {
            case Op::Tap:
            case Op::Click:
            case Op::Press:
            case Op::Move:
                if (!expect(2, "a position: X Y") || !readPoint(0, command.from))
                    return std::nullopt;
                break;
            case Op::Drag: {
                if (!expect(5, "two positions and a duration: X0 Y0 X1 Y1 DURATION") ||
                    !readPoint(0, command.from) || !readPoint(2, command.to)) {
                    return std::nullopt;
                }
                const std::optional<When> duration = readWhen(args[4], true, tooLarge);
                if (tooLarge)
                    return fail(Quoted(args[4]) + " is too long: a duration is " + limits);
                if (!duration)
                    return fail(Quoted(args[4]) + " is not a duration");
                command.duration = *duration;
                break;
            }
            case Op::Release:
                if (!expect(0, "nothing"))
                    return std::nullopt;
                break;
            case Op::Key:
            case Op::KeyDown:
            case Op::KeyUp:
                if (!expect(1, "a key name, e.g. Return"))
                    return std::nullopt;
                command.key = KeyCodeFromName(args[0]);
                if (command.key == KeyCode::None)
                    return fail("unknown key " + Quoted(args[0]));
                break;
        }
        command.finger = (command.op == Op::Tap || command.op == Op::Drag) ? nextFinger++ : 1;
        script._commands.push_back(command);
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    if (!file || file.bad()) {
        if (error != nullptr)
            *error = path + ": cannot read it: " + std::strerror(errno);
        return std::nullopt;
    }
    std::string why;
    std::optional<InputScript> script = Parse(text.str(), &why);
    if (!script && error != nullptr)
        *error = path + ": " + why;
    return script;
}

int64_t InputScript::LastFrame(double frameTime) const {
    int64_t last = 0;
    for (const Command& c : _commands) {
        int64_t frame = std::max<int64_t>(1, c.when.Frame(frameTime));
        if (c.op == Op::Drag)
            frame += std::max<int64_t>(1, c.duration.Frame(frameTime)) + 1;
        else if (c.op == Op::Tap || c.op == Op::Click || c.op == Op::Key)
            frame += 1;
        last = std::max(last, frame);
    }
    return last;
}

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
        int finger;
        bool down;
    };
    std::vector<Step> steps;
    steps.reserve(_commands.size() * 2);
    auto pixels = [&](Vec2 fraction) {
        return Vec2(fraction.x * screenSize.x, fraction.y * screenSize.y);
    };
    auto add = [&](const Step& step) {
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
                add({frame, Op::Release, {}, {}, 0, KeyCode::None, c.finger, false});
                break;
            case Op::Click:
                add({frame, Op::Click, from, {}, 0, KeyCode::None, 0, true});
                add({frame + 1, Op::Click, from, {}, 0, KeyCode::None, 0, false});
                break;
            case Op::Key:
                add({frame, Op::Key, {}, {}, 0, c.key, 0, true});
                add({frame + 1, Op::Key, {}, {}, 0, c.key, 0, false});
                break;
            case Op::KeyDown:
            case Op::KeyUp:
                add({frame, Op::Key, {}, {}, 0, c.key, 0, c.op == Op::KeyDown});
                break;
        }
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    // Where the held finger last was, so a release lifts it there.
    Vec2 held;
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
            case Op::Drag:
                // Moves from the frame after the press; the cursor comes back for the steps of
                // the frames in between (nothing has been polled yet: frame 1 is the next).
                input.DragTouch(s.finger, s.position, s.to, s.frames)
                    .AtNextFrame()
                    .Wait(cursor - 1);
                break;
            case Op::Release:
                input.TouchUp(s.finger, s.finger == 1 ? held : s.position);
                break;
            case Op::Click:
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
            default:
                break;
        }
    }
}
