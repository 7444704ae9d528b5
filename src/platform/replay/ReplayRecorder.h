#pragma once
// Records a run as a replay (Replay.h): put between the input service and its backend, it
// writes every event the backend reports as an input line of the frame, and the loop tells it
// each frame's ticks; the screen is compared at the start of every frame.
//
//     ReplayRecorder& recorder = engine.AddService<ReplayRecorder>(header);
//     recorder.Attach(*engine.GetService<InputService>());
//     ...  every frame: recorder.BeginFrame(ticks); engine.Step(ticks * frameTime);
//     recorder.Write("run.replay", "", &why);
//
// The inputs are kept as text in a buffer of fixed size, so a steady frame allocates nothing.
// When it is full, the inputs of the oldest scenes are dropped (the window's ring of its last
// levels); such a replay says so and can no longer be played. Moves of one finger (or the mouse)
// on consecutive frames share a line; several moves of one pointer inside a frame are one, as
// only the last of them reaches the game's state.
//
// Everything a crash needs is kept formatted (header, inputs, content lines), so that
// CrashReplay writes it with write(2) alone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/replay/Replay.h"

class ReplayRecorder final : public EngineService {
public:
    // Bytes of input lines kept: about 30 levels of a busy thumb.
    static constexpr size_t kDefaultCapacity = 2u << 20;

    explicit ReplayRecorder(Replay::Header header, size_t capacity = kDefaultCapacity);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Puts the recorder between `input` and its backend. Once, before the first frame.
    void Attach(InputService& input);
    // Before each frame: it lasts `ticks` frame times.
    void BeginFrame(int ticks = 1);

    // The replay as a file's text, ending now (`ending`: "", "timeout" or "crashed").
    std::string Text(std::string_view ending = {}) const;
    // Writes Text() to `path` (through a temporary file, so a reader never sees half of it);
    // false with `error` set when it cannot.
    bool Write(const std::string& path, std::string_view ending, std::string* error) const;

    int64_t frame() const { return _frame.load(std::memory_order_relaxed); }
    size_t inputBytes() const { return _size.load(std::memory_order_acquire); }
    bool dropped() const { return _droppedBefore > 0; }

    // --- read by CrashReplay, from a signal handler: formatted text only
    std::string_view headerText() const { return _header; }
    const char* inputText() const { return _inputs.get(); }
    // The content and dropped lines as of the last scene loaded.
    std::string_view trailerText() const;

    // --- EngineService
    void SceneLoaded(int buildIndex) override;

private:
    class Tap;
    enum class Source : uint8_t { Finger, Mouse };
    struct Event {
        enum class Kind : uint8_t { Down, Move, Up, Cancel, Mouse, Button, Key, Lost };
        Kind kind;
        bool down;
        int64_t id;  // finger, button or key
        Vec2 position;
    };

    friend class Tap;
    void Stage(const Event& e);
    void FlushStaged();
    void WriteEvent(const Event& e);
    // Appends one line (without its line end); false when even an emptied ring has no room.
    bool AppendLine(const char* text, size_t length);
    bool MakeRoom(size_t bytes);
    void UpdateTrailer();
    std::string ContentLines() const;

    std::string _header;
    std::unique_ptr<char[]> _inputs;
    size_t _capacity;
    std::atomic<size_t> _size{0};
    std::atomic<int64_t> _frame{0};
    Replay::ScreenState _screen;
    // Scenes' first lines, for dropping the oldest when the ring is full.
    struct SceneStart {
        size_t offset;
        int64_t frame;
    };
    std::vector<SceneStart> _sceneStarts;
    int64_t _droppedBefore = 0;
    // The line a pointer's next frame may continue: its source, frame, position, where it ends.
    struct OpenMove {
        bool open = false;
        Source source = Source::Finger;
        int64_t id = 0;
        int64_t frame = 0;
        Vec2 position;
        size_t end = 0;
        int moves = 0;
    } _open;
    static constexpr int kStagedEvents = 256;
    Event _staged[kStagedEvents] = {};
    int _stagedCount = 0;
    // Two trailers, one being written while the other is what a crash reads.
    std::string _trailers[2];
    std::atomic<int> _trailer{0};
    const class ContentLibrary* _content = nullptr;
};
