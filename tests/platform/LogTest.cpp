// Log lines: a formatted line of ordinary length is written without touching the heap, so a game
// that logs an event during play (a phase reached, a rival catching up) keeps its frame clean.
#include <gtest/gtest.h>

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

}  // namespace
