// tracklayer replay show: what a replay holds, and how its levels end, without a window.
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ReplayRuns.h"
#include "Saves.h"
#include "platform/Log.h"
#include "platform/replay/Replay.h"

namespace {
const CommandTable& ReplayTable() {
    // Built on the first call and kept for the life of the process, so the reference returned
    // stays valid for the CommandLine made from it.
    static const CommandTable table{
        "replay",
        "Tools for replays, the files `sim --record` and `play --record` write and the window\n"
        "keeps of its last run and of a crash (docs/replays.md).",
        {
            OnlyWith(ReplayAnywayOption("with show"), {"show"}),
            ContentOption(),
            DataDirOption("accepted as by every command; a replay brings the saved progress\n"
                          "it began with, and the player's is never touched"),
        },
        {
            {"show",
             "print the replay's header, then play it headless and print the result\n"
             "line of each level it plays",
             {{"FILE", ValueKind::InputFile, "the replay", true}}},
        },
        {},
    };
    return table;
}

void PrintHeader(const std::string& path, const Replay& replay) {
    const Replay::Header& h = replay.header();
    double seconds = static_cast<double>(replay.frames()) * h.frameTime;
    // The product above counts one tick for each frame, so a frame of several ticks adds only the
    // ticks beyond its first. With 100 frames of 0.02 s, one of them 3 ticks long, that is 2.00 +
    // 2 * 0.02 = 2.04 s.
    for (const Replay::TickChange& t : replay.ticks())
        seconds += (t.ticks - 1) * h.frameTime;
    std::printf("replay: %s\n", path.c_str());
    std::printf("  version %s, recorded by %s\n", h.version.c_str(),
                h.recordedBy.empty() ? "(not said)" : h.recordedBy.c_str());
    std::printf("  seed %llu, frame time %.9g s\n", static_cast<unsigned long long>(h.seed),
                h.frameTime);
    if (h.startIndex == 0)
        std::printf("  start: the level the saved progress asks for\n");
    else
        std::printf("  start: scene %d \"%s\"\n", h.startIndex, h.startName.c_str());
    if (h.autoplaySkill)
        std::printf("  played by the autoplayer at skill %g\n",
                    static_cast<double>(*h.autoplaySkill));
    else
        std::printf("  played by a person or an input script\n");
    std::printf("  screen %dx%d at %g dpi, safe area %gx%g from %g,%g\n", h.screen.width,
                h.screen.height, static_cast<double>(h.screen.dpi),
                static_cast<double>(h.screen.safeArea.width),
                static_cast<double>(h.screen.safeArea.height),
                static_cast<double>(h.screen.safeArea.x), static_cast<double>(h.screen.safeArea.y));
    std::printf("  saved progress: %zu values%s\n", h.prefs.size(),
                h.prefs.empty() ? " (a first run)" : "");
    std::printf("  %lld frames (%.2f s), %zu input commands, %zu content files%s\n",
                static_cast<long long>(replay.frames()), seconds, replay.inputs().commandCount(),
                replay.content().size(),
                replay.ending() == "crashed"   ? "; the game died in its last frame"
                : replay.ending() == "timeout" ? "; its last level ran out of time"
                                               : "");
    if (replay.droppedBefore() > 0)
        std::printf("  only the end of a long run, from frame %lld on\n",
                    static_cast<long long>(replay.droppedBefore()));
}
}  // namespace

int RunReplay(const Args& args) {
    CommandLine line(ReplayTable(), args);
    if (line.done())
        return line.exitCode();
    const std::string& path = line.operands().at(0);
    const std::string contentDirectory = ContentDirectory(line);
    std::string why;
    // Loaded here without the checks, so that the header is shown even for a replay that
    // OpenReplay then refuses for its version, its content or a lost start. OpenReplay reads the
    // file again for itself.
    const std::optional<Replay> loaded = Replay::Load(path, &why);
    if (!loaded)
        return line.Fail(why);
    PrintHeader(path, *loaded);
    // OpenReplay and the run may write to standard error, which does not wait for standard
    // output's buffer. Without the flush a warning could appear ahead of the header.
    std::fflush(stdout);
    const std::optional<Replay> replay =
        OpenReplay(line, "replay", path, contentDirectory, line.Has("--replay-anyway"));
    // OpenReplay has already reported the reason through `line`, which holds the exit status.
    if (!replay)
        return line.exitCode();
    // Quiet covers just the replayed run and is lifted before returning, whatever status the run
    // gave.
    Log::SetQuiet(true);
    // The empty trace path goes with the null trace: the path is used only to report a trace that
    // could not be written.
    const int status = PlayReplayHeadless("replay", *replay, contentDirectory, nullptr, "");
    Log::SetQuiet(false);
    return status;
}
