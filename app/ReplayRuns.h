#pragma once
// Recording and replaying runs, as sim, play and replay do it: the header a run records, opening
// a replay with its checks, walking its frames, and a replay played headless.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandTable.h"
#include "platform/Engine.h"
#include "platform/replay/Replay.h"

class CommandLine;
namespace vexoEventSystem {
class EventTraceFile;
}

// --record, --replay and --replay-anyway, as sim and play take them.
OptionRow RecordOption();
OptionRow ReplayOption(const char* alsoTakes);
// `with` says what it goes with ("with --replay").
OptionRow ReplayAnywayOption(const char* with = "with --replay");
// The options a replay brings itself: refused beside --replay, with the name of the first given.
// True when none is given.
bool NoneBesideReplay(CommandLine& line, const std::vector<const char*>& options);
// A replay file must stay whole for --record: room for hours of input.
constexpr size_t kRecordCapacity = 64u << 20;

// The header of a run about to start on `engine`: this build's version, the seed, the frame time
// (of one tick), where it starts, the screen now and every value of the prefs store now.
Replay::Header RecordingHeader(std::string_view command, const Engine& engine, uint64_t seed,
                               double frameTime, int startIndex, std::optional<float> skill);

// Reads the replay at `path` for the command of `line`. A damaged file, or one that lost its
// start, is refused (status 2, the reason printed); so is one whose version or content differs
// from this build's, unless `anyway`, which prints the differences as a warning and goes on.
std::optional<Replay> OpenReplay(CommandLine& line, const char* command, const std::string& path,
                                 const std::string& contentDirectory, bool anyway);

// Gives `engine` what the replay starts from: its saved progress (in memory: the player's own is
// never touched) and its screen.
void PrepareReplay(Engine& engine, const Replay& replay);

// A replay's frames one by one: the screen it had and how long each lasted.
class ReplayClock {
public:
    explicit ReplayClock(const Replay& replay) : _replay(replay) {}
    // Before frame `frame` (1, 2, ...): puts the screen as the recording had it then (a window
    // may have changed it) and returns the frame's length in seconds.
    double BeginFrame(int64_t frame);

private:
    const Replay& _replay;
    size_t _nextScreen = 0;
    size_t _nextTicks = 0;
    Replay::ScreenState _screen;
    bool _started = false;
};

// Whether `path` can be written, tried before a run so that a replay is not lost at its end;
// false with `why` set.
bool CanWriteReplay(const std::string& path, std::string& why);

class LevelOutcome;
// The result lines of a replayed run, as `sim --until-end` prints them: one for each level that
// ends, and at the end one for the level still under way ("unfinished", or "timeout" when the
// recorded run ran out of time there).
class ReplayResults {
public:
    void AfterFrame(const Engine& engine, const LevelOutcome& outcome);
    void AtEnd(const Engine& engine, const LevelOutcome& outcome, bool timedOut);
    void Print() const;

private:
    std::vector<std::string> _lines;
    int _reportedLoad = -1;
};

// Plays `replay` headless with `contentDirectory`, printing "WHO: replayed N frames ..." and
// then the result line of every level it saw end (or, for the level under way at its end, how far
// it got), with a trace to `tracePath` when `trace` is given. The exit status: 0, 3 when the
// recorded run timed out, 1 when the content cannot be used or the trace fails.
int PlayReplayHeadless(const char* who, const Replay& replay, const std::string& contentDirectory,
                       vexoEventSystem::EventTraceFile* trace, const std::string& tracePath);
