// The rails demo from the command line, as a player's keyboard drives it: a headless run ends
// with each pool's copies (a rail for every spot of both phases, 2 x 48 a team, and one in hand)
// and how many are lent out, and key 2 raises PhaseReached(2, colour) for every team, which the
// trace records and the pools show (both phases' rails lent out, none made on the way).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"

namespace {
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

TEST(RailsDemoCli, SimEndsWithEachPoolsCopiesAndLentOutCount) {
    TempDir data;
    const CommandResult r =
        RunTracklayer("sim --frames 120 --scene RailsDemo --data-dir " + data.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* line : {"[RailBlue] 97 copies, 48 lent out, 49 in the pool",
                             "[RailRed] 97 copies, 48 lent out, 49 in the pool",
                             "[GatherParticleGreen] 32 copies, 0 lent out, 32 in the pool"}) {
        EXPECT_TRUE(Has(r.output, line)) << line << "\n" << r.output;
    }
}

TEST(RailsDemoCli, KeyTwoOpensPhaseTwoForEveryTeam) {
    TempDir dir;
    const std::string script = (dir.path() / "keys.txt").string();
    const std::string trace = (dir.path() / "trace.jsonl").string();
    std::ofstream(script) << "0.5s key Alpha2\n";
    const CommandResult r =
        RunTracklayer("sim --frames 120 --scene RailsDemo --input " + script + " --trace " + trace +
                      " --data-dir " + (dir.path() / "data").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(trace);
    const std::string events((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    for (const char* team : {"Blue", "Red", "Green"}) {
        EXPECT_TRUE(Has(events, std::string(R"("event":"PhaseReached","payload":[2,")") + team))
            << team << "\n"
            << events;
    }
    // Phase 1's rails wait hidden on their spots while phase 2's lie on theirs.
    EXPECT_TRUE(Has(r.output, "[RailBlue] 97 copies, 96 lent out, 1 in the pool")) << r.output;
    EXPECT_TRUE(Has(r.output, "[RailGreen] 97 copies, 96 lent out, 1 in the pool")) << r.output;
    EXPECT_FALSE(Has(r.output, "Instantiating new one")) << r.output;
}
