// Money per won level, played headless through `tracklayer sim` as a player lives it: each won
// level adds the level's money (50) to the saved amount, a lost one adds nothing, and the amount
// is in the save when the success panel shows, before any button is pressed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"

namespace {

int SavedMoney(const std::filesystem::path& data) {
    const CommandResult r = RunTracklayer("save show --data-dir " + data.string());
    const std::string key = "<currentCurrencyAmount>";
    const size_t at = r.output.find(key);
    return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + key.size());
}

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

TEST(LevelMoney, EachWonLevelSavesFiftyMoreAndALostOneNothing) {
    TempDir dir;
    const auto data = dir.path() / "data";
    // Two levels won in a row through the Next button, from a fresh save.
    CommandResult r = RunTracklayer("sim --levels 2 --autoplay --level 3 --data-dir " +
                                    data.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(Count(r.output, "result: won"), 2) << r.output;
    EXPECT_EQ(SavedMoney(data), 100);

    // A win that stops on the success panel, nobody pressing anything: already saved.
    r = RunTracklayer("sim --until-end --autoplay --level 3 --data-dir " + data.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(Count(r.output, "result: won"), 1) << r.output;
    EXPECT_EQ(SavedMoney(data), 150);

    // The idle player loses: the amount stays.
    r = RunTracklayer("sim --until-end --level 3 --data-dir " + data.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(Count(r.output, "result: lost"), 1) << r.output;
    EXPECT_EQ(SavedMoney(data), 150);
}

}  // namespace
