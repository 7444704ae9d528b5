// The developer view of the pools from the command line: a headless run of the rails demo ends
// with each pool's copies and how many of them are lent out.
#include <gtest/gtest.h>

#include <string>

#include "BuildIndex.h"
#include "RunCommand.h"
#include "TempDir.h"

TEST(PoolStatsCli, SimEndsWithEachPoolsCopiesAndLentOutCount) {
    const int demo = BuildIndexOf("RailsDemo");
    ASSERT_GE(demo, 0);
    TempDir data;
    const CommandResult r = RunTracklayer("sim --frames 120 --level " + std::to_string(demo) +
                                          " --data-dir " + data.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* line : {"[RailBlue] 100 copies, 48 lent out, 52 in the pool",
                             "[RailRed] 100 copies, 48 lent out, 52 in the pool",
                             "[GatherParticleGreen] 8 copies, 0 lent out, 8 in the pool"}) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
}
