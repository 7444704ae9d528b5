// Every level of the authored order played headless through `tracklayer sim`, the way a player
// lives it: the autoplayer at full skill wins each within its 45 to 120 s window and the trace
// shows the race it won; over ten seeds the full-skill autoplayer wins at least 8 and a weak one
// (skill 0.3) loses at least 3. (IdlePlayerLosesTest plays the idle player.)
//
// A run takes a fraction of a second in the release build and many times that under the
// sanitizers, so the sanitizer build skips these; ./run-soak plays 50 levels there instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuthoredLevels.h"
#include "RunCommand.h"
#include "Sanitized.h"
#include "TempDir.h"

namespace {

struct Result {
    int exitCode = -1;
    std::string word;  // won, lost, timeout
    std::string winner;
    double seconds = 0;
    std::string output;
};

Result Play(int level, const std::string& options, const std::filesystem::path& data) {
    const CommandResult r =
        RunTracklayer("sim --until-end --level " + std::to_string(level) + " " + options +
                      " --data-dir " + data.string());
    Result out;
    out.exitCode = r.exitCode;
    out.output = r.output;
    const size_t at = r.output.rfind("result: ");
    char word[16] = {};
    char winner[16] = {};
    int shown = 0;
    if (at != std::string::npos &&
        std::sscanf(r.output.c_str() + at, "result: %15s level: %d winner: %15s time: %lf", word,
                    &shown, winner, &out.seconds) == 4) {
        out.word = word;
        out.winner = winner;
    }
    return out;
}

struct TracedEvent {
    std::string name;
    nlohmann::json payload;
};

std::vector<TracedEvent> ReadTrace(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<TracedEvent> events;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object())
            events.push_back({j.value("event", ""), j.value("payload", nlohmann::json::array())});
    }
    return events;
}

int SavedLevelCounter(const std::filesystem::path& data) {
    const CommandResult r = RunTracklayer("save show --data-dir " + data.string());
    const std::string key = "<levelCounter>";
    const size_t at = r.output.find(key);
    return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + key.size());
}

// The phases of the level's Blue track, as `tracklayer dump` shows its track handler.
int BluePhases(int level) {
    const CommandResult r = RunTracklayer("dump " + std::to_string(level));
    std::istringstream lines(r.output);
    const std::string key = "- SplineCoupleHandler ";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(key);
        if (at == std::string::npos)
            continue;
        const auto fields = nlohmann::json::parse(line.substr(at + key.size()), nullptr, false);
        if (fields.is_object() && fields.value("teamColor", "") == "Blue")
            return static_cast<int>(fields.value("phaseSplines", nlohmann::json::array()).size());
    }
    return 0;
}

class AutoplayLevel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (kSanitized)
            GTEST_SKIP() << "whole races are played in the release build (see ./run-soak)";
    }
};

TEST_P(AutoplayLevel, AtFullSkillItIsWonWithinItsWindowAndTheTraceShowsTheRace) {
    const int level = GetParam();
    TempDir dir;
    const auto trace = dir.path() / "trace.jsonl";
    const Result r = Play(level, "--autoplay --trace " + trace.string(), dir.path() / "data");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.word, "won") << r.output;
    EXPECT_EQ(r.winner, "Blue") << r.output;
    EXPECT_GE(r.seconds, 45.0) << r.output;
    EXPECT_LE(r.seconds, 120.0) << r.output;

    // Blue starts in phase 1, moves into phase k + 1 at the end of each phase k (the last one's
    // transition leads to the finish) and reaches every phase after the first.
    const int phases = BluePhases(level);
    ASSERT_GE(phases, 1) << "level " << level << " has no Blue track";
    std::vector<int> transitioned;
    std::vector<int> reached;
    int blueWins = 0;
    int finishes = 0;
    for (const TracedEvent& e : ReadTrace(trace)) {
        if (e.name == "BlueTeamTransitioned")
            transitioned.push_back(e.payload.at(0).get<int>());
        if (e.name == "PhaseReached" && e.payload.at(1) == "Blue")
            reached.push_back(e.payload.at(0).get<int>());
        if (e.name == "GameFinishedATeamWon") {
            ++finishes;
            blueWins += e.payload.at(0) == "Blue" ? 1 : 0;
        }
    }
    std::vector<int> expectedReached;
    std::vector<int> expectedTransitions;
    for (int p = 2; p <= phases + 1; ++p) {
        expectedTransitions.push_back(p);
        if (p <= phases)
            expectedReached.push_back(p);
    }
    EXPECT_EQ(transitioned, expectedTransitions);
    EXPECT_EQ(reached, expectedReached);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(blueWins, 1);
    // A fresh save starts at level counter 1; the win counts once.
    EXPECT_EQ(SavedLevelCounter(dir.path() / "data"), 2);
}

TEST_P(AutoplayLevel, OverTenSeedsAStrongPlayerMostlyWinsAndAWeakOneOftenLoses) {
    const int level = GetParam();
    const char* skills[] = {"1", "0.3"};
    std::map<std::string, std::string> rows;
    std::map<std::string, int> wins;
    for (const char* skill : skills) {
        for (int seed = 1; seed <= 10; ++seed) {
            TempDir dir;
            const Result r = Play(level,
                                  std::string("--autoplay --skill ") + skill + " --seed " +
                                      std::to_string(seed),
                                  dir.path() / "data");
            EXPECT_NE(r.word, "") << r.output;
            rows[skill] += r.word == "won" ? " W" : r.word == "lost" ? " L" : " T";
            wins[skill] += r.word == "won" ? 1 : 0;
        }
    }
    std::printf("level %d, seeds 1..10 (W won, L lost, T timeout)\n", level);
    std::printf("  skill 1  :%s  (%d won)\n", rows["1"].c_str(), wins["1"]);
    std::printf("  skill 0.3:%s  (%d won)\n", rows["0.3"].c_str(), wins["0.3"]);
    EXPECT_GE(wins["1"], 8);
    EXPECT_LE(wins["0.3"], 7);
}

INSTANTIATE_TEST_SUITE_P(AuthoredOrder, AutoplayLevel, ::testing::ValuesIn(AuthoredLevelIds()),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return "Level" + std::to_string(level.param);
                         });

}  // namespace
