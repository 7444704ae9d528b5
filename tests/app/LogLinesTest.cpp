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

// Race1 played to its end by the autoplayer: the rivals' catch-up lines stay out of a plain run.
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
        // Every run starts the analytics stub, which says so at the debug level.
        EXPECT_EQ(Count(r.output, "Analytics initialized") > 0, run.verbose) << r.output;
        if (!run.verbose) {
            EXPECT_EQ(Count(r.output, "my phase"), 0) << r.output;
        }
        // The finish line names the winner in plain text.
        EXPECT_EQ(Count(r.output, "\nYOU WON !!!!! Team: "), 1) << r.output;
        EXPECT_EQ(Count(r.output, "<color"), 0) << r.output;
        EXPECT_EQ(Count(r.output, "</color>"), 0) << r.output;
    }
}

}  // namespace
