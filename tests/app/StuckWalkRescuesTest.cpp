// Characters find their way: over seeds 1 to 10 at three skills, no level of the authored order
// needs the stuck-walk watch to put a character beside its cart ("no way to the cart") in more
// than 1 seed of 10 at any skill (the contested levels: as often as their band allows).
//
// Whole races are played in the release build only; the sanitizer build skips them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AuthoredLevels.h"
#include "LevelBands.h"
#include "RunCommand.h"
#include "Sanitized.h"
#include "TempDir.h"

namespace {

// The watch's line is a debug line: the runs ask for it with --verbose.
int Rescues(const std::string& output) {
    int n = 0;
    const std::string line = "no way to the cart; put beside it";
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
        ++n;
    return n;
}

class StuckWalkRescues : public ::testing::TestWithParam<AuthoredLevel> {
protected:
    void SetUp() override {
        if (kSanitized)
            GTEST_SKIP() << "whole races are played in the release build";
    }
};

TEST_P(StuckWalkRescues, AtMostOneSeedInTenNeedsACharacterPutBesideItsCart) {
    const int level = GetParam().id;
    const Band* band = BandOf(GetParam().name.c_str());
    ASSERT_NE(band, nullptr) << GetParam().name << " is in the order but has no band";
    for (const char* skill : {"1", "0.6", "0.3"}) {
        int seedsRescued = 0;
        int rescues = 0;
        for (int seed = 1; seed <= 10; ++seed) {
            TempDir dir;
            const CommandResult r = RunTracklayer(
                "sim --until-end --autoplay --level " + std::to_string(level) + " --skill " +
                skill + " --seed " + std::to_string(seed) + " --verbose --data-dir " +
                (dir.path() / "data").string());
            EXPECT_NE(r.output.find("result: "), std::string::npos) << r.output;
            const int n = Rescues(r.output);
            rescues += n;
            seedsRescued += n > 0 ? 1 : 0;
        }
        std::printf("level %d, skill %s: %d rescues in %d of 10 seeds\n", level, skill, rescues,
                    seedsRescued);
        // The contested levels' crews still walk into each other: their band says how often.
        EXPECT_LE(seedsRescued, band->rescueSeeds) << "level " << level << ", skill " << skill;
    }
}

INSTANTIATE_TEST_SUITE_P(AuthoredOrder, StuckWalkRescues, ::testing::ValuesIn(AuthoredLevels()),
                         [](const ::testing::TestParamInfo<AuthoredLevel>& level) {
                             return level.param.name;
                         });

}  // namespace
