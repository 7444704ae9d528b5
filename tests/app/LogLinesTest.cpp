// What a run prints to standard error: the game's own lines as plain text, the developer's debug
// chatter only when asked for with --verbose.
#include <gtest/gtest.h>

#include <string>

#include "RunCommand.h"
#include "TempDir.h"

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Race1 played by the autoplayer: the Blue cart reaches a phase ahead of the rivals, whose
// characters then log their catch-up.
TEST(LogLines, DebugLinesOnlyWithVerboseAndTheWinnerWithoutMarkup) {
    struct Run {
        const char* options;
        bool verbose;
    };
    for (const Run& run : {Run{"", false}, Run{"--verbose", true}}) {
        TempDir dir;
        const CommandResult r =
            RunTracklayer(std::string("sim --autoplay --until-end --scene Race1 --seed 3 ") +
                          run.options + " --data-dir " + (dir.path() / "data").string());
        SCOPED_TRACE(run.options);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_EQ(Count(r.output, "result: "), 1) << r.output;
        EXPECT_EQ(Count(r.output, "blue team phase") > 0, run.verbose) << r.output;
        // The finish line names the winner in plain text.
        EXPECT_EQ(Count(r.output, "\nYOU WON !!!!! Team: "), 1) << r.output;
        EXPECT_EQ(Count(r.output, "<color"), 0) << r.output;
        EXPECT_EQ(Count(r.output, "</color>"), 0) << r.output;
    }
}

}  // namespace
