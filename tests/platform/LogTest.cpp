// Log lines: a formatted line of ordinary length is written without touching the heap, so a game
// that logs an event during play (a phase reached, a rival catching up) keeps its frame clean.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AllocationCounter.h"
#include "platform/Log.h"

namespace {

TEST(Log, AFormattedLineOfOrdinaryLengthAllocatesNothing) {
    {
        LogCapture log;
        Log::Infof("blue team phase{}my phase {}", 2, 1);
        EXPECT_TRUE(log.Contains("blue team phase2my phase 1"));
    }
    Log::SetQuiet(true);
    const AllocationCount before = AllocationCounter::Snapshot();
    Log::Infof("blue team phase{}my phase {}", 3, 2);
    Log::Errorf("PoolManager: no pool {} to take {} back; it stays where it is", "RailBlue",
                "a rail with a rather long name of its own");
    const std::size_t made = AllocationCounter::Snapshot().allocations - before.allocations;
    Log::SetQuiet(false);
    EXPECT_EQ(made, 0u);
}

// What the default sink prints: the game's lines keep their words, rich-text tags go, and angle
// brackets that are no tag stay.
TEST(Log, ThePlainLogLeavesOutRichTextTagsOnly) {
    struct Case {
        LogLevel level;
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {LogLevel::Info, "<color=cyan>YOU WON !!!!! Team: </color>Red", "YOU WON !!!!! Team: Red"},
        {LogLevel::Info, ">>>>>>>>>>>>> Transition Start <<<<<<<<<<<<<",
         ">>>>>>>>>>>>> Transition Start <<<<<<<<<<<<<"},
        {LogLevel::Warning, "<b>bold</b> and <size=40>big</size>", "warning: bold and big"},
        {LogLevel::Error, "a < b, <blue> is no tag, <color=>neither",
         "error: a < b, <blue> is no tag, <color=>neither"},
        {LogLevel::Info, "<color=#FF0000 <i>x</i>", "<color=#FF0000 x"},
        {LogLevel::Debug, "cut short <color=red", "cut short <color=red"},
    };
    for (const Case& c : cases) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        Log::WritePlain(file, c.level, c.line);
        std::rewind(file);
        char read[256] = {};
        ASSERT_NE(std::fgets(read, sizeof(read), file), nullptr);
        std::fclose(file);
        EXPECT_EQ(std::string(read), std::string(c.printed) + "\n") << c.line;
    }
}

// Captures see every line at every level as it was written: tests read debug lines whether or
// not the run is verbose.
TEST(Log, CapturesKeepDebugLinesAndTheirMarkup) {
    ASSERT_FALSE(Log::verbose());
    LogCapture log;
    Log::Debugf("blue team phase{}my phase {}", 2, 1);
    Log::Info("<color=cyan>YOU WON !!!!! Team: </color>Blue");
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Debug);
    EXPECT_TRUE(log.Contains("blue team phase2my phase 1"));
    EXPECT_TRUE(log.Contains("<color=cyan>YOU WON !!!!! Team: </color>Blue"));
}

}  // namespace
