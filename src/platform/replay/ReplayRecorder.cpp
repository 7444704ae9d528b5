/*
 * Turns the input events of a run into text lines in one fixed buffer and joins them with a header
 * and trailer into a replay. An event passes from the tap in the input service to a small staging
 * array, and when the poll ends the staged events are thinned, formatted and appended under the
 * current frame number. BeginFrame has to run before the frame's poll, since it sets that number.
 * A line's bytes are copied first and the new size is published after them, so a crash handler
 * that reads the size finds only finished text. Scene starts are remembered as offsets into the
 * buffer, which is what lets a full buffer shed its oldest scenes.
 */
#include "platform/replay/ReplayRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/content/ContentLibrary.h"
#include "platform/headless/ScriptText.h"

namespace {
// Moves one line carries before the next starts, so lines stay readable.
constexpr int kMovesPerLine = 40;
// The longest line the recorder writes but for moves: a finger's down with two numbers.
constexpr size_t kLineChars = 160;

// A line being formatted, without allocating.
class Line {
public:
    // Text that does not fit is cut at the end of the array, so a line can lose characters but
    // never writes past its storage.
    Line& Text(std::string_view text) {
        const size_t n = std::min(text.size(), sizeof(_chars) - _length);
        std::memcpy(_chars + _length, text.data(), n);
        _length += n;
        return *this;
    }
    template <class T>
    Line& Number(T value) {
        // A number is written only when the longest possible one would still fit; otherwise it is
        // left out whole, as half a number would read as a different one.
        if (_length + ScriptText::kNumberChars <= sizeof(_chars))
            _length = static_cast<size_t>(ScriptText::Write(_chars + _length, value) - _chars);
        return *this;
    }
    Line& Frame(int64_t frame) { return Number(frame).Text(" "); }
    Line& Position(Vec2 p) { return Text(" ").Number(p.x).Text(" ").Number(p.y); }
    const char* data() const { return _chars; }
    size_t size() const { return _length; }

private:
    char _chars[kLineChars];
    size_t _length = 0;
};
}  // namespace

// Between the input service and the backend: every event goes on to the service as it comes, and
// is staged for the recorder, which writes the frame's lines once the poll is over.
class ReplayRecorder::Tap final : public InputBackend, private InputEventSink {
public:
    Tap(ReplayRecorder& recorder, std::unique_ptr<InputBackend> inner)
        : _recorder(recorder), _inner(std::move(inner)) {}

    // The sink is kept for the length of the inner poll because the callbacks below forward to it.
    // Flushing comes after the poll, when all of its moves are known and can be thinned; without
    // an inner backend it finds nothing staged.
    void Poll(InputEventSink& sink) override {
        _sink = &sink;
        if (_inner)
            _inner->Poll(*this);
        _recorder.FlushStaged();
    }

private:
    using Kind = Event::Kind;
    void FingerDown(int64_t id, Vec2 p) override {
        _sink->FingerDown(id, p);
        // For fingers the kind alone says what happened; WriteEvent reads the `down` flag only for
        // buttons and keys.
        _recorder.Stage({Kind::Down, true, id, p});
    }
    void FingerMoved(int64_t id, Vec2 p) override {
        _sink->FingerMoved(id, p);
        _recorder.Stage({Kind::Move, true, id, p});
    }
    void FingerUp(int64_t id, Vec2 p) override {
        _sink->FingerUp(id, p);
        _recorder.Stage({Kind::Up, false, id, p});
    }
    void FingerCanceled(int64_t id) override {
        _sink->FingerCanceled(id);
        _recorder.Stage({Kind::Cancel, false, id, {}});
    }
    void MouseMoved(Vec2 p) override {
        _sink->MouseMoved(p);
        _recorder.Stage({Kind::Mouse, false, 0, p});
    }
    void MouseButton(int button, bool down) override {
        _sink->MouseButton(button, down);
        _recorder.Stage({Kind::Button, down, button, {}});
    }
    void Key(KeyCode key, bool down) override {
        _sink->Key(key, down);
        // The key code travels in the id field and is cast back when its name is written.
        _recorder.Stage({Kind::Key, down, static_cast<int64_t>(key), {}});
    }
    void ReleaseAll() override {
        _sink->ReleaseAll();
        _recorder.Stage({Kind::Lost, false, 0, {}});
    }

    ReplayRecorder& _recorder;
    std::unique_ptr<InputBackend> _inner;
    InputEventSink* _sink = nullptr;
};

// The screen starts out as the header's, so the first frame writes a screen line only if the
// screen has changed since the header was made.
ReplayRecorder::ReplayRecorder(Replay::Header header, size_t capacity)
    : _header(Replay::HeaderText(header)),
      _inputs(new char[capacity]),
      _capacity(capacity),
      _screen(header.screen) {
    _sceneStarts.reserve(64);
    UpdateTrailer();
}

ReplayRecorder::~ReplayRecorder() = default;

void ReplayRecorder::Attach(InputService& input) {
    // The inner SwapBackend takes the present backend out, the tap wraps it, and the outer call
    // puts the tap in its place. The tap holds a plain reference to the recorder, so the recorder
    // must live as long as input is polled.
    input.SwapBackend(std::make_unique<Tap>(*this, input.SwapBackend(nullptr)));
}

void ReplayRecorder::BeginFrame(int ticks) {
    // Frames count from 1. A separate load and store are enough because only this method changes
    // the number; the atomic is for those who read it.
    const int64_t frame = _frame.load(std::memory_order_relaxed) + 1;
    _frame.store(frame, std::memory_order_relaxed);
    // One tick is what a reader assumes, so an ordinary frame without input or screen change adds
    // no text at all.
    if (ticks != 1) {
        Line line;
        line.Frame(frame).Text("ticks ").Number(static_cast<int64_t>(ticks));
        AppendLine(line.data(), line.size());
    }
    const Replay::ScreenState now = Replay::ScreenState::Current();
    if (!(now == _screen)) {
        _screen = now;
        Line line;
        line.Frame(frame).Text("screen ").Number(static_cast<int64_t>(now.width)).Text(" ");
        line.Number(static_cast<int64_t>(now.height)).Text(" ").Number(now.dpi);
        line.Position({now.safeArea.x, now.safeArea.y});
        line.Position({now.safeArea.width, now.safeArea.height});
        AppendLine(line.data(), line.size());
    }
}

void ReplayRecorder::Stage(const Event& e) {
    // A full array is written out early and staging goes on. The only cost is that two moves on
    // either side of that point are not thinned to one.
    if (_stagedCount == kStagedEvents)
        FlushStaged();
    _staged[_stagedCount++] = e;
}

void ReplayRecorder::FlushStaged() {
    for (int i = 0; i < _stagedCount; ++i) {
        const Event& e = _staged[i];
        // A move followed at once by another of the same pointer leaves nothing the game keeps.
        if ((e.kind == Event::Kind::Move || e.kind == Event::Kind::Mouse) && i + 1 < _stagedCount &&
            _staged[i + 1].kind == e.kind && _staged[i + 1].id == e.id)
            continue;
        WriteEvent(e);
    }
    _stagedCount = 0;
}

void ReplayRecorder::WriteEvent(const Event& e) {
    const int64_t frame = _frame.load(std::memory_order_relaxed);
    Line line;
    line.Frame(frame);
    switch (e.kind) {
        case Event::Kind::Move:
        case Event::Kind::Mouse: {
            const Source source = e.kind == Event::Kind::Move ? Source::Finger : Source::Mouse;
            OpenMove& o = _open;
            const Vec2 step = e.position - o.position;
            const size_t size = _size.load(std::memory_order_relaxed);
            // A later move of the pointer whose line is last, with nothing else in between: one
            // step more on that line, when the step adds up to the very position.
            if (o.open && o.end == size && o.source == source && o.id == e.id && o.frame < frame &&
                o.moves < kMovesPerLine && o.position + step == e.position) {
                Line more;
                more.Text(" ");
                // A step with no prefix means the very next frame. After a move in frame 12, one
                // in frame 13 is just its step, while one in frame 16 following that gets the
                // prefix `+3:`.
                if (frame - o.frame > 1)
                    more.Text("+").Number(frame - o.frame).Text(":");
                more.Number(step.x).Text(",").Number(step.y);
                // The old line end is overwritten and a new one added, so the text grows by
                // exactly the step's length. Without room for it the move falls through to a fresh
                // line, for which AppendLine can drop old text.
                if (size + more.size() <= _capacity) {
                    // Over the line end, then a new one: a crash in between finds the line whole
                    // but for its end, which the crash writer adds.
                    std::memcpy(_inputs.get() + size - 1, more.data(), more.size());
                    _inputs[size - 1 + more.size()] = '\n';
                    _size.store(size + more.size(), std::memory_order_release);
                    o.frame = frame;
                    o.position = e.position;
                    o.end = size + more.size();
                    ++o.moves;
                    return;
                }
            }
            if (source == Source::Finger)
                line.Text("finger ").Number(e.id).Text(" move");
            else
                line.Text("mouse");
            line.Position(e.position);
            // The end is taken after the append, because making room may have shifted the whole
            // text. The count starts at 0, so a line holds its first position and up to
            // kMovesPerLine steps.
            if (AppendLine(line.data(), line.size()))
                o = {true, source, e.id, frame, e.position, _size.load(), 0};
            return;
        }
        case Event::Kind::Down:
        case Event::Kind::Up:
            line.Text("finger ").Number(e.id).Text(e.kind == Event::Kind::Down ? " down" : " up");
            line.Position(e.position);
            break;
        case Event::Kind::Cancel:
            line.Text("finger ").Number(e.id).Text(" cancel");
            break;
        case Event::Kind::Button:
            line.Text("button ").Number(e.id).Text(e.down ? " down" : " up");
            break;
        case Event::Kind::Key:
            line.Text(e.down ? "keydown " : "keyup ").Text(KeyCodeName(static_cast<KeyCode>(e.id)));
            break;
        case Event::Kind::Lost:
            line.Text("lose-focus");
            break;
    }
    AppendLine(line.data(), line.size());
}

bool ReplayRecorder::AppendLine(const char* text, size_t length) {
    size_t size = _size.load(std::memory_order_relaxed);
    // The extra byte is the line end. MakeRoom changes the size, so it has to be read again before
    // copying.
    if (size + length + 1 > _capacity) {
        if (!MakeRoom(length + 1))
            return false;
        size = _size.load(std::memory_order_relaxed);
    }
    std::memcpy(_inputs.get() + size, text, length);
    _inputs[size + length] = '\n';
    // The release store follows the copy, so whoever loads this size with acquire also sees the
    // bytes it covers.
    _size.store(size + length + 1, std::memory_order_release);
    return true;
}

// Drops text from the front until `bytes` more fit. With a capacity of 100, 90 bytes used and 30
// wanted, at least 20 must go; with scenes starting at 0 and 50 the cut falls at 50, which keeps
// 40 bytes and moves the second scene to offset 0. The caller makes sure the text does not fit
// yet, or `least` would wrap around.
bool ReplayRecorder::MakeRoom(size_t bytes) {
    if (bytes > _capacity)
        return false;
    const size_t size = _size.load(std::memory_order_relaxed);
    const size_t least = size + bytes - _capacity;
    // The oldest scenes go whole; when the scene under way alone fills the ring, its oldest lines.
    size_t cut = size;
    for (const SceneStart& s : _sceneStarts) {
        if (s.offset >= least && s.offset < size) {
            cut = s.offset;
            break;
        }
    }
    // No later scene starts far enough in, so the cut moves to just after the first line end at or
    // past `least`. If there is none, everything goes.
    if (cut == size) {
        const void* end = std::memchr(_inputs.get() + least, '\n', size - least);
        cut = end == nullptr
                  ? size
                  : static_cast<size_t>(static_cast<const char*>(end) - _inputs.get()) + 1;
    }
    // Nothing for a crash to read while the text moves.
    _size.store(0, std::memory_order_release);
    std::memmove(_inputs.get(), _inputs.get() + cut, size - cut);
    std::erase_if(_sceneStarts, [cut](const SceneStart& s) { return s.offset < cut; });
    for (SceneStart& s : _sceneStarts)
        s.offset -= cut;
    // The first frame kept is the one of the first line kept.
    _droppedBefore = _frame.load(std::memory_order_relaxed);
    const std::string_view kept(_inputs.get(), size - cut);
    if (const auto first = ScriptText::Integer(kept.substr(0, kept.find(' '))))
        _droppedBefore = *first;
    // The open line's end offset belongs to the text before the shift, so the next move has to
    // start a new line.
    _open.open = false;
    _size.store(size - cut, std::memory_order_release);
    UpdateTrailer();
    return true;
}

std::string ReplayRecorder::ContentLines() const {
    std::string text;
    if (_content != nullptr) {
        std::vector<std::string> files = _content->FilesRead();
        // The settings hold the save key the saved progress is read with.
        files.emplace_back("settings.json");
        // Sorting brings equal names together for unique, so a file listed twice, such as the
        // settings added above, gets one line, and the order does not depend on when files were
        // read.
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        for (const std::string& file : files) {
            const std::string digest =
                Replay::DigestOf((std::filesystem::path(_content->directory()) / file).string());
            // A file that cannot be read has an empty digest and is left out.
            if (!digest.empty())
                text += "content " + Replay::Quote(file) + " " + digest + "\n";
        }
    }
    if (_droppedBefore > 0)
        text += "dropped " + std::to_string(_droppedBefore) + "\n";
    return text;
}

void ReplayRecorder::UpdateTrailer() {
    // The new text goes into the trailer nobody is pointed at, and the index flips only once it is
    // complete. A crash during the update still finds the previous one whole.
    const int next = 1 - _trailer.load(std::memory_order_relaxed);
    _trailers[next] = ContentLines();
    _trailer.store(next, std::memory_order_release);
}

std::string_view ReplayRecorder::trailerText() const {
    return _trailers[_trailer.load(std::memory_order_acquire)];
}

void ReplayRecorder::SceneLoaded(int /*buildIndex*/) {
    _sceneStarts.push_back({_size.load(std::memory_order_relaxed), frame()});
    // A continued move would put the new scene's input on a line before its recorded offset, where
    // dropping the old scene would take it along.
    _open.open = false;
    if (_content == nullptr && Engine::HasCurrent())
        _content = Engine::Current().GetService<ContentLibrary>();
    UpdateTrailer();
}

std::string ReplayRecorder::Text(std::string_view ending) const {
    std::string text = _header;
    text.append(_inputs.get(), inputBytes());
    // The content lines are made afresh here instead of taken from the stored trailer, so files
    // read since the last scene load are included.
    text += ContentLines();
    text += "end " + std::to_string(frame());
    if (!ending.empty()) {
        text += ' ';
        text.append(ending);
    }
    text += "\n";
    return text;
}

bool ReplayRecorder::Write(const std::string& path, std::string_view ending,
                           std::string* error) const {
    const std::string temporary = path + ".part";
    const std::string text = Text(ending);
    // A stream does not say why it failed, so errno is cleared first and read afterwards; if it is
    // still 0, a general I/O error is reported.
    errno = 0;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing writes out what is still buffered, so a full disk may show only here. That is
        // why the stream is tested after the close, and before the rename puts the file under its
        // real name.
        out.close();
        if (!out) {
            if (error != nullptr)
                *error = "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        if (error != nullptr)
            *error = "cannot write " + path + ": " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
