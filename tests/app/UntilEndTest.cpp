// `tracklayer sim --until-end` and `--levels`: a run stops when the level's end panel shows and
// says how it ended in one last line per level. The developer keys stand in for the race's end
// where the shipped levels have no race yet (B: the Blue cart finishes, R: the Red one, L: a fall).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "RunCommand.h"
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

struct LevelRun {
    const char* name;
    const char* script;  // keys of the input script, empty for none
    const char* options;
    int exitCode;
    std::vector<const char*> results;  // each a regular expression for one result line
};

TEST(UntilEnd, EachLevelEndsWithOneResultLineAndTheExitStatusSaysWhetherItEnded) {
    const LevelRun runs[] = {
        {"a Blue finish is a win", "1s key B\n", "--until-end", 0,
         {R"(result: won level: 1 winner: Blue time: \d+\.\d\d frames: \d+)"}},
        {"a Red finish is a loss", "1s key R\n", "--until-end", 0,
         {R"(result: lost level: 1 winner: Red time: \d+\.\d\d frames: \d+)"}},
        {"a fall is a loss without a winner", "1s key L\n", "--until-end", 0,
         {R"(result: lost level: 1 winner: None time: )"}},
        // The idle player taps in and then does nothing: the clock runs out.
        {"an idle player times out", "", "--until-end --max-seconds 20", 3,
         {R"(result: timeout level: 1 winner: None time: 20\.\d\d frames: 12\d\d)"}},
        // Next after the win and Try again after the loss are tapped as a player would; the keys
        // fall inside the second, third and fourth level.
        {"levels in a row through the panels", "1s key B\n6s key R\n11s key L\n16s key B\n",
         "--levels 4", 0,
         {"result: won level: 1 winner: Blue", "result: lost level: 1 winner: Red",
          "result: lost level: 1 winner: None", "result: won level: 1 winner: Blue"}},
        // A timeout ends the run: the levels after it are not played.
        {"a timeout stops a run of levels", "1s key B\n", "--levels 3 --max-seconds 10", 3,
         {"result: won level: 1", "result: timeout level: 1 winner: None time: 10"}},
    };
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
            EXPECT_TRUE(std::regex_search(lines[i], std::regex(run.results[i])))
                << run.name << ": line " << i + 1 << ": " << lines[i];
        }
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
