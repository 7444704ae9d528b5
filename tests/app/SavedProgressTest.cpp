// What a development start (`--level`, `--scene`) leaves in the saved progress, in `sim` and in
// the window: a level of the order is recorded when won; any other scene leaves the record as a
// fresh start wrote it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "TempDir.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Case {
    const char* name;
    bool windowed;
    std::string args;                 // after the command, before the data folder
    std::vector<std::string> record;  // lines the saved record must hold
};

// Tap to start, then the developer key that wins the level at once.
constexpr const char* kWinScript = "0.5s tap 0.5 0.5\n1s key W\n";

const std::vector<std::string> kUntouched = {
    "<isFirstPlay>true</isFirstPlay>", "<levelCounter>1</levelCounter>", "<completedLevels />"};
const std::vector<std::string> kRace1Won = {"<levelCounter>2</levelCounter>",
                                            "<completedLevels>\n    <int>3</int>",
                                            "<lastLevelID>4</lastLevelID>"};

TEST(SavedProgress, ADevelopmentStartRecordsOnlyTheLevelsOfTheOrder) {
    TempDir dir;
    const std::string win = (dir.path() / "win.txt").string();
    std::ofstream(win) << kWinScript;
    const std::string keys = " --input " + win;
    const Case cases[] = {
        {"Level1 autoplayed to its end", false, "sim --level 1 --autoplay --until-end", kUntouched},
        {"Level1 by name, won by key", false, "sim --scene level1 --frames 200" + keys, kUntouched},
        {"Race1 won by key", false, "sim --level 3 --frames 200" + keys, kRace1Won},
        {"Level1 in the window", true,
         "--level 1 --frames 200 --screenshot " + (dir.path() / "a.png").string() + keys,
         kUntouched},
        {"Race1 in the window", true,
         "--level 3 --frames 200 --screenshot " + (dir.path() / "b.png").string() + keys,
         kRace1Won},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.windowed && !CanRunWindowed()) {
            ADD_FAILURE() << "xvfb-run is not installed; the README's test command installs it";
            continue;
        }
        const std::string data = " --data-dir " + (dir.path() / std::to_string(n++)).string();
        const CommandResult r =
            c.windowed ? RunWindowed(c.args + data) : RunTracklayer(c.args + data);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const CommandResult saved = RunTracklayer("save show" + data);
        for (const std::string& line : c.record)
            EXPECT_TRUE(Has(saved.output, line)) << line << "\n" << saved.output;
    }
}

// On a fresh save a development start does not end the first play (the level manager ends it
// only when it opens the first level itself), so the next plain start opens the first level.
TEST(SavedProgress, ALevelOpenedOnAFreshSaveLeavesTheFirstPlayToTheNextStart) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    ASSERT_EQ(RunTracklayer("sim --level 4 --frames 10" + data).exitCode, 0);
    const CommandResult next = RunTracklayer("sim --frames 10" + data);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_TRUE(Has(next.output, "in scene 2 \"Tutorial\"")) << next.output;
}

}  // namespace
