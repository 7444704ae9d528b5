// `tracklayer sim --until-end` and `--levels`: a run stops when the level's end panel shows and
// says how it ended in one last line per level. The developer keys end a race at once, long before
// any cart could finish (B: the Blue cart finishes, R: the Red one, L: a fall).
#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <string>
#include <vector>

#include "AuthoredLevels.h"
#include "RunCommand.h"
#include "StatsLines.h"
#include "TempDir.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The result lines of a run, in order.
std::vector<std::string> ResultLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        if (line.rfind("result: ", 0) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// A result line read back; `ok` when it has every field in its place.
struct ResultLine {
    bool ok = false;
    std::string word;
    int level = 0;
    std::string winner;
    double seconds = 0;
    int frames = 0;
};

ResultLine Parse(const std::string& line) {
    ResultLine r;
    char word[16] = {};
    char winner[16] = {};
    char end = 0;
    r.ok = std::sscanf(line.c_str(), "result: %15s level: %d winner: %15s time: %lf frames: %d%c",
                       word, &r.level, winner, &r.seconds, &r.frames, &end) == 5;
    // Two decimals of game time.
    const size_t dot = line.find('.', line.find("time: "));
    r.ok = r.ok && dot != std::string::npos && line.find(' ', dot) == dot + 3;
    r.word = word;
    r.winner = winner;
    return r;
}

struct Expected {
    const char* word;
    const char* winner;
    double minSeconds = 0;  // 0: any
    double maxSeconds = 0;
    int order = 0;  // which level of the authored order: a fresh save opens the first
};

struct LevelRun {
    const char* name;
    const char* script;  // keys of the input script, empty for none
    const char* options;
    int exitCode;
    std::vector<Expected> results;  // one per result line
};

TEST(UntilEnd, EachLevelEndsWithOneResultLineAndTheExitStatusSaysWhetherItEnded) {
    const LevelRun runs[] = {
        // The clock starts at the tap, half a second or so in; the panel shows two seconds after
        // the key ends the race (the finish is celebrated first).
        {"a Blue finish is a win", "1s key B\n", "--until-end", 0, {{"won", "Blue", 1.1, 3.0}}},
        {"a Red finish is a loss", "1s key R\n", "--until-end", 0, {{"lost", "Red", 1.1, 3.0}}},
        {"the win key is the player's team's win", "1s key W\n", "--until-end", 0,
         {{"won", "Blue", 1.1, 3.0}}},
        {"a fall is a loss without a winner", "1s key L\n", "--until-end", 0,
         {{"lost", "None", 1.1, 4.0}}},
        // The idle player taps in and then does nothing: the clock runs out.
        {"an idle player times out", "", "--until-end --max-seconds 20", 3,
         {{"timeout", "None", 20.0, 20.05}}},
        // Next after the win and Try again after the loss are tapped as a player would; the keys
        // fall inside the second, third and fourth level.
        {"levels in a row through the panels", "1s key B\n6s key R\n11s key L\n16s key B\n",
         "--levels 4", 0,
         {{"won", "Blue"},
          {"lost", "Red", 0, 0, 1},
          {"lost", "None", 0, 0, 1},
          {"won", "Blue", 0, 0, 1}}},
        // A timeout ends the run: the levels after it are not played.
        {"a timeout stops a run of levels", "1s key B\n", "--levels 3 --max-seconds 10", 3,
         {{"won", "Blue"}, {"timeout", "None", 10.0, 10.05, 1}}},
    };
    const std::vector<int> order = AuthoredLevelIds();
    ASSERT_GE(order.size(), 2u);
    for (const LevelRun& run : runs) {
        TempDir dir;
        std::string args = std::string("sim ") + run.options + " --data-dir " +
                           (dir.path() / "data").string();
        if (*run.script != '\0') {
            const auto script = dir.path() / "keys.txt";
            std::ofstream(script) << run.script;
            args += " --input " + script.string();
        }
        const CommandResult r = RunTracklayer(args);
        EXPECT_EQ(r.exitCode, run.exitCode) << run.name << "\n" << r.output;
        const std::vector<std::string> lines = ResultLines(r.output);
        ASSERT_EQ(lines.size(), run.results.size()) << run.name << "\n" << r.output;
        for (size_t i = 0; i < lines.size(); ++i) {
            const ResultLine line = Parse(lines[i]);
            const Expected& want = run.results[i];
            SCOPED_TRACE(std::string(run.name) + ": " + lines[i]);
            EXPECT_TRUE(line.ok);
            EXPECT_EQ(line.word, want.word);
            EXPECT_EQ(line.level, order[static_cast<size_t>(want.order)]);
            EXPECT_EQ(line.winner, want.winner);
            if (want.maxSeconds > 0) {
                EXPECT_GE(line.seconds, want.minSeconds);
                EXPECT_LE(line.seconds, want.maxSeconds);
            }
            // Frames at 60 a second: the clock stands still under the start panel only.
            EXPECT_GE(line.frames, static_cast<int>(line.seconds * 60));
        }
    }
}

TEST(UntilEnd, EachResultLineIsFollowedByItsLevelsStatsOneLinePerTeam) {
    // Level one: the player's miner scatters its stack (the developer key A) before the Blue
    // finish; level two starts its counts afresh.
    TempDir dir;
    const auto script = dir.path() / "keys.txt";
    std::ofstream(script) << "1s key A\n2s key B\n7s key B\n";
    const CommandResult r = RunTracklayer("sim --levels 2 --input " + script.string() +
                                          " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<LevelLines> levels = ReadLevelLines(r.output);
    ASSERT_EQ(levels.size(), 2u) << r.output;
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].result);
        ASSERT_EQ(levels[i].stats.size(), 3u) << r.output;
        EXPECT_EQ(levels[i].stats[0].team, "Blue");
        EXPECT_EQ(levels[i].stats[1].team, "Red");
        EXPECT_EQ(levels[i].stats[2].team, "Green");
        for (const TeamStats& s : levels[i].stats) {
            EXPECT_GE(s.gathered, 0) << s.team;
            EXPECT_EQ(s.stacksWon, 0) << s.team;
        }
        EXPECT_EQ(levels[i].Of("Blue").falls, i == 0 ? 1 : 0);
        EXPECT_EQ(levels[i].Of("Red").falls, 0);
    }
}

TEST(UntilEnd, AnAutoplayedWinCountsTheRailsItTookToLayTheTrack) {
    // The first race of the order, won: every phase laid took its landings, each landing spent
    // a gathered rail, and the player's team gathered and laid more than nothing at all.
    const std::vector<int> order = AuthoredLevelIds();
    ASSERT_GE(order.size(), 2u);
    TempDir dir;
    const CommandResult r = RunTracklayer("sim --autoplay --until-end --level " +
                                          std::to_string(order[1]) + " --data-dir " +
                                          (dir.path() / "data").string());
    const std::vector<LevelLines> levels = ReadLevelLines(r.output);
    ASSERT_EQ(levels.size(), 1u) << r.output;
    ASSERT_EQ(Parse(levels[0].result).word, "won") << r.output;
    const TeamStats blue = levels[0].Of("Blue");
    EXPECT_GE(blue.laid, 30) << r.output;
    EXPECT_GE(blue.gathered, blue.laid) << r.output;
    EXPECT_EQ(blue.rescues, 0) << r.output;
    for (const char* rival : {"Red", "Green"}) {
        const TeamStats s = levels[0].Of(rival);
        EXPECT_GT(s.laid, 0) << rival;
        EXPECT_GE(s.gathered, s.laid) << rival;
    }
}

TEST(UntilEnd, WinsInARowAdvanceTheSavedProgressAsInTheWindow) {
    TempDir dir;
    const auto script = dir.path() / "keys.txt";
    std::ofstream(script) << "1s key B\n6s key B\n";
    const std::string data = " --data-dir " + (dir.path() / "data").string();
    const CommandResult r = RunTracklayer("sim --levels 2 --input " + script.string() + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(ResultLines(r.output).size(), 2u) << r.output;
    const CommandResult saved = RunTracklayer("save show" + data);
    EXPECT_TRUE(Has(saved.output, "<levelCounter>3</levelCounter>")) << saved.output;
}

TEST(UntilEnd, RefusesOptionsThatMeanNothingWithoutTheirPartner) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"sim --until-end --frames 60", "--frames and --until-end both say when to stop"},
        {"sim --levels 2 --frames 60", "--frames and --until-end both say when to stop"},
        {"sim --max-seconds 10", "--max-seconds bounds a level of --until-end or --levels"},
        {"sim --until-end --skill 0.5", "--skill says how well --autoplay plays"},
        {"sim --autoplay --skill 1.5", "--skill needs a number from 0 to 1, not '1.5'"},
        {"sim --until-end --max-seconds 0", "--max-seconds needs a number from 1"},
        {"sim --levels 0", "--levels needs a whole number from 1"},
        {"sim --until-end --memory", "--memory reports after level 2 of --levels"},
        {"play --skill 0.5", "--skill says how well --autoplay plays"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTracklayer(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << c.args << "\n" << r.output;
    }
}

}  // namespace
