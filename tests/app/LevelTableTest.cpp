// The difficulty table of the authored order, and what every level must be as a player lives it,
// measured by the autoplayer through `tracklayer sim`: a level's "skill needed" is the lowest
// --skill (in steps of 0.1) that wins at least half of seeds 1 to 10. Each level has its band
// below; the bands rise along the order by at most 0.1 a level and are 0.1 wide, so a table
// inside its bands never climbs more than 0.2 nor falls more than 0.1 from one level to the
// next. The same runs show that full skill wins within 45 to 120 s, that an idle player loses,
// that the levels meant for fights have them both ways (the player's team losing a stack and
// knocking a rival's down) and how often the stuck-walk watch had to put a character back.
//
// One test per level, so ctest runs the levels side by side; each prints its row of the table
// (docs/levels.md). The sanitizer build skips them: whole races are measured in release.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "AuthoredLevels.h"
#include "LevelBands.h"
#include "RunCommand.h"
#include "Sanitized.h"
#include "StatsLines.h"
#include "TempDir.h"

namespace {

constexpr int kSeeds = 10;
constexpr int kSkillSteps = 11;  // 0.0, 0.1, ... 1.0



struct LevelRun {
    std::string word;  // won, lost, timeout; empty when no result line was read
    double seconds = 0;
    TeamStats blue;
    int rescues = 0;  // all teams
};

LevelRun Play(int level, const std::string& options, const std::string& data) {
    const CommandResult r = RunTracklayer("sim --until-end --max-seconds 300 --level " +
                                          std::to_string(level) + " " + options +
                                          " --data-dir " + data);
    LevelRun run;
    const std::vector<LevelLines> levels = ReadLevelLines(r.output);
    if (levels.size() != 1)
        return run;
    char word[16] = {};
    char winner[16] = {};
    int shown = 0;
    if (std::sscanf(levels[0].result.c_str(), "result: %15s level: %d winner: %15s time: %lf",
                    word, &shown, winner, &run.seconds) == 4)
        run.word = word;
    run.blue = levels[0].Of("Blue");
    for (const TeamStats& s : levels[0].stats)
        run.rescues += std::max(0, s.rescues);
    return run;
}

std::string Skill(int step) {
    char text[8];
    std::snprintf(text, sizeof(text), "%.1f", step / 10.0);
    return text;
}

class LevelTable : public ::testing::TestWithParam<AuthoredLevel> {
protected:
    void SetUp() override {
        if (kSanitized)
            GTEST_SKIP() << "whole races are measured in the release build";
    }
};

TEST_P(LevelTable, SkillNeededStaysInItsBandAndTheLevelPlaysAsMeant) {
    const AuthoredLevel level = GetParam();
    const auto band = std::find_if(kBands.begin(), kBands.end(), [&](const Band& b) {
        return level.name == b.level;
    });
    ASSERT_NE(band, kBands.end()) << level.name << " is in the order but has no band";

    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    std::array<std::array<LevelRun, kSeeds>, kSkillSteps> runs;
    std::array<LevelRun, kSeeds> idle;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const std::string seedOption = " --seed " + std::to_string(seed);
        for (int step = 0; step < kSkillSteps; ++step)
            runs[static_cast<size_t>(step)][static_cast<size_t>(seed - 1)] =
                Play(level.id, "--autoplay --skill " + Skill(step) + seedOption, data);
        idle[static_cast<size_t>(seed - 1)] = Play(level.id, seedOption, data);
    }

    std::array<int, kSkillSteps> wins{};
    int blueFell = 0;
    int blueWonStack = 0;
    for (int step = 0; step < kSkillSteps; ++step) {
        for (const LevelRun& r : runs[static_cast<size_t>(step)]) {
            EXPECT_NE(r.word, "") << level.name << " at skill " << Skill(step) << ": no result";
            wins[static_cast<size_t>(step)] += r.word == "won" ? 1 : 0;
            blueFell += r.blue.falls > 0 ? 1 : 0;
            blueWonStack += r.blue.stacksWon > 0 ? 1 : 0;
        }
    }
    int needed = -1;
    for (int step = 0; step < kSkillSteps && needed < 0; ++step) {
        if (2 * wins[static_cast<size_t>(step)] >= kSeeds)
            needed = step;
    }
    std::vector<double> winTimes;
    int rescueSeeds = 0;
    for (const LevelRun& r : runs[kSkillSteps - 1]) {
        if (r.word == "won")
            winTimes.push_back(r.seconds);
        rescueSeeds += r.rescues > 0 ? 1 : 0;
    }
    std::sort(winTimes.begin(), winTimes.end());
    const double median =
        winTimes.empty() ? 0.0
                         : (winTimes[(winTimes.size() - 1) / 2] + winTimes[winTimes.size() / 2]) / 2;

    std::printf("| %s | %s | %d/10 | %d/10 | %d/10 | %.1f s | %d | %d | %d |\n", level.name.c_str(),
                needed < 0 ? "none" : Skill(needed).c_str(), wins[3], wins[6], wins[10], median,
                blueFell, blueWonStack, rescueSeeds);

    const int lowest = static_cast<int>(band->lowest * 10 + 0.5);
    EXPECT_GE(needed, lowest) << level.name << ": skill needed below its band";
    EXPECT_LE(needed, lowest + 1) << level.name << ": skill needed above its band (-1: none)";
    EXPECT_GE(wins[kSkillSteps - 1], band->fullSkillWins) << level.name << ": full skill";
    for (const double t : winTimes) {
        EXPECT_GE(t, 45.0) << level.name << ": a full-skill win too quick";
        EXPECT_LE(t, 120.0) << level.name << ": a full-skill win too slow";
    }
    for (const LevelRun& r : idle)
        EXPECT_EQ(r.word, "lost") << level.name << ": the idle player must lose";
    if (band->fights) {
        EXPECT_GT(blueFell, 0) << level.name << ": the player's team never lost a stack";
        EXPECT_GT(blueWonStack, 0) << level.name << ": the player's team never won a stack";
    }
    EXPECT_LE(rescueSeeds, band->rescueSeeds) << level.name << ": stuck-walk rescues";
}

INSTANTIATE_TEST_SUITE_P(AuthoredOrder, LevelTable, ::testing::ValuesIn(AuthoredLevels()),
                         [](const ::testing::TestParamInfo<AuthoredLevel>& level) {
                             return level.param.name;
                         });

}  // namespace
