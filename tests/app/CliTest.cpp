// The tracklayer executable as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"

namespace {
// Plain substring search that respects case. An empty `part` is found in every text, so an
// expectation must hold at least the words that tell one outcome from another.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

// Pins down three things from one run: the exit code, the summary that counts the frames, and the
// scene the game stands in when they are over.
TEST(Cli, SimRunsTheFirstSceneHeadless) {
    // A data folder of its own means no earlier save can choose the level; the scene expected
    // below depends on that.
    TempDir data;
    const CommandResult r = RunTracklayer("sim --frames 600 --data-dir " + data.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r.output, "ran 600 frames")) << r.output;
    // Start-up opens the first level of the order on a fresh save.
    EXPECT_TRUE(Has(r.output, "in scene 2 \"Tutorial\"")) << r.output;
}

// Every refusal exits with 2 and says what is wrong and what is allowed; none runs the game.
TEST(Cli, RefusesBadCommandLinesWithWhatIsAllowed) {
    // Declared before the table and destroyed after the loop, so the paths built from it exist
    // while every command runs.
    TempDir scratch;
    const std::string file = (scratch.path() / "a-file").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before any command looks at it.
    std::ofstream(file) << "not a folder";
    // A real content folder, so that the case naming it twice can only be refused for the
    // repetition and not for a bad folder.
    const std::string shipped = std::string(TRACKLAYER_SOURCE_DIR) + "/content";
    // Both members are std::string because some rows are put together at run time from the paths
    // above.
    struct Case {
        std::string args;
        std::string says;
    };
    // Each `says` is a fragment of the message, long enough to show which rule refused the line.
    // Neighbouring rows mark the edges of a rule: `--frames=5 --frames 6` shows that both
    // spellings count as one option, `--frames --seed 3` that a following option is not taken as
    // the value, while in `--frames -1` the -1 is taken and then fails the range. The twenty-digit
    // numbers are beyond 64 bits and must be quoted back as typed, not wrapped or cut to the
    // limit.
    const Case cases[] = {
        {"sim --frame-time nan", "--frame-time needs a number from 0.0001 to 1, not 'nan'"},
        {"sim --frame-time inf", "not 'inf'"},
        {"sim --frame-time -inf", "not '-inf'"},
        {"sim --frame-time 0", "--frame-time needs a number from 0.0001 to 1, not '0'"},
        {"sim --frame-time 1e999", "not '1e999'"},
        {"sim --data-dir ''", "--data-dir needs a folder (made if missing), not an empty name"},
        {"save show --data-dir ''", "not an empty name"},
        {"check --bogus", "unknown option '--bogus'; check takes --content, --data-dir and --help"},
        {"dump --bogus", "unknown option '--bogus'; dump takes"},
        {"sim --bogus", "unknown option '--bogus'; sim takes --frames"},
        {"check ''", "DIR needs an existing folder, not an empty name"},
        {"sim --frames 5 --frames 6", "option --frames is given twice"},
        {"sim --frames=5 --frames 6", "option --frames is given twice"},
        {"sim --frames -1", "--frames needs a whole number from 1 to 100000000, not '-1'"},
        {"sim --frames 1.5", "--frames needs a whole number from 1 to 100000000, not '1.5'"},
        {"sim --frames 0", "--frames needs a whole number from 1 to 100000000, not '0'"},
        {"sim --frames 99999999999999999999", "not '99999999999999999999'"},
        {"sim --frames ten", "not 'ten'"},
        {"sim --frames", "option --frames needs a value (N: a whole number from 1 to 100000000)"},
        {"sim --frames --seed 3", "option --frames needs a value"},
        {"sim --seed -3", "--seed needs a whole number from 0 to 9223372036854775807"},
        {"sim --level 999", "no scene with build index 999 (the build has "},
        {"play --level -1", "--level needs a whole number from 0"},
        {"play --frames 0 --screenshot x.png", "--frames needs a whole number from 1"},
        {"play --frames 3", "--frames counts the frames before --screenshot"},
        {"play --stats=yes", "option --stats takes no value"},
        {"play --size 1080", "--size needs WIDTHxHEIGHT, each a whole number from 64 to 8192"},
        {"play --safe-area 1,2,3", "--safe-area needs 4 whole numbers separated by commas"},
        {"play --phone oval", "--phone needs one of notch, not 'oval'"},
        {"play --safe-area 0,0,0,0 --phone notch", "both set the safe area; give one"},
        {"play --size 300x400 --safe-area 300,200,0,0",
         "--safe-area leaves nothing of a 300x400 window"},
        {"sim --data-dir " + file,
         "--data-dir names '" + file + "', which is a file, not a folder"},
        {"save show --data-dir " + file, "which is a file, not a folder"},
        {"save reset --data-dir " + file, "which is a file, not a folder"},
        {"sim --content " + file, "--content names '" + file + "', which is a file"},
        {"check /no/such/folder", "DIR names '/no/such/folder', which does not exist"},
        {"check " + shipped + " --content " + shipped, "give the content folder once"},
        {"check a b", "unexpected argument 'b'; usage: tracklayer check [DIR] [OPTIONS]"},
        {"dump", "missing SCENE; usage: tracklayer dump SCENE [OPTIONS]"},
        {"dump 999", "no scene with build index 999; the build has "},
        {"dump 99999999999999999999", "no scene with build index 99999999999999999999"},
        {"dump nowhere", "no scene named 'nowhere'"},
        {"dump " + file, "'" + file + "' is not a file of the content folder"},
        {"sim --content " + scratch.path().string(),
         "--content names '" + scratch.path().string() + "', which has no build.json"},
        {"save", "say what to do: 'show' or 'reset'"},
        {"save show reset", "unexpected argument 'reset'"},
        {"save wipe", "unknown action 'wipe'; say 'show' or 'reset'"},
        {"save show --all", "option --all goes only with reset"},
        {"levels export", "missing DIR; usage: tracklayer levels export DIR [OPTIONS]"},
        {"levels export " + file, "DIR names '" + file + "', which is a file, not a folder"},
        {"levels order extra", "unexpected argument 'extra'"},
    };
    // The checks are EXPECT, so one failing row does not hide the rest, and each prints its
    // arguments to tell the rows apart.
    for (const Case& c : cases) {
        const CommandResult r = RunTracklayer(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << c.args << "\n" << r.output;
        // A finished `sim` prints "ran 600 frames" or the like, so finding "ran " here would mean
        // the game was started. A refusal worded with "ran " in it would fail this check too.
        EXPECT_FALSE(Has(r.output, "ran ")) << c.args << "\n" << r.output;
    }
    // An unknown command is refused before there is an option table to consult, yet it must give
    // the same exit code as a bad option.
    EXPECT_EQ(RunTracklayer("nonsense").exitCode, 2);
    EXPECT_TRUE(Has(RunTracklayer("nonsense").output, "unknown command 'nonsense'"));
}

// The help of every command comes from its option table: every option, what its value may be.
TEST(Cli, HelpListsEveryOptionWithWhatItsValueMayBe) {
    struct Case {
        const char* args;
        const char* says;
    };
    // One telling fragment per help page. The last row expects a line of the option list, which a
    // complaint about `--frames` would not contain, and exit code 0 where the bad value alone
    // would give 2.
    const Case cases[] = {
        {"--help", "sim "},
        {"sim --help", "N: a whole number from 1 to 100000000"},
        {"sim -h", "SECONDS: a number from 0.0001 to 1"},
        {"play --help", "--screenshot FILE"},
        {"check --help", "Usage: tracklayer check [DIR] [OPTIONS]"},
        {"dump --help", "in any case"},
        {"save --help", "only with reset"},
        {"levels --help", "tracklayer levels export DIR [OPTIONS]"},
        // Help wins over a fault elsewhere on the line.
        {"sim --frames nan --help", "--frame-time SECONDS"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTracklayer(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << c.args << "\n" << r.output;
    }
    // The levels tools run on a throw-away store: their help names no data folder to use.
    const std::string levels = RunTracklayer("levels --help").output;
    EXPECT_FALSE(Has(levels, "XDG_DATA_HOME")) << levels;
    // The line break is part of the expectation: wrapping this help text differently fails the
    // test even if the words stay the same.
    EXPECT_TRUE(Has(levels, "never touch the\n")) << levels;
}

TEST(Cli, DumpFindsAScenesByIndexNameInAnyCaseOrFile) {
    // A file by its place in the content folder, or by a path from anywhere into it.
    const std::string fromHere =
        std::string(TRACKLAYER_SOURCE_DIR) + "/content/scenes/showcase.json";
    // All elements are spelled as std::string because a braced list in a range-for needs a single
    // element type, and `fromHere` is already one. All five must lead to the scene that holds the
    // `Track` object.
    for (const std::string& scene :
         {std::string("Showcase"), std::string("showcase"), std::string("SHOWCASE"),
          std::string("scenes/showcase.json"), fromHere}) {
        const CommandResult r = RunTracklayer("dump " + scene);
        EXPECT_EQ(r.exitCode, 0) << scene << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, "Track  [tag Untagged")) << scene << "\n" << r.output;
    }
    // A bare number is looked up as a build index, and 0 is the first entry of the build list.
    const CommandResult first = RunTracklayer("dump 0");
    EXPECT_TRUE(Has(first.output, "Startup  [tag Untagged")) << first.output;
}

TEST(Cli, DumpRefusesANameThatMatchesScenesOnlyAsCaseVariants) {
    TempDir dir;
    const std::filesystem::path shipped = std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content";
    // The test edits the build list, so it works on a copy and leaves the source tree alone.
    // Without the recursive option the files in subfolders such as `scenes` would not be copied.
    std::filesystem::copy(shipped, dir.path() / "content",
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path build = dir.path() / "content" / "build.json";
    // The inner block closes the input stream before the same file is opened again for writing.
    std::string text;
    {
        std::ifstream in(build);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string shown = R"({"name": "Showcase", "file": "scenes/showcase.json"})";
    // Has to be ASSERT: if the entry were missing or spaced differently, `find` would give npos
    // and `replace` would throw.
    ASSERT_TRUE(Has(text, shown));
    // One entry becomes two, both naming the same scene file, so the names differ in case and in
    // nothing else.
    text.replace(text.find(shown), shown.size(),
                 R"({"name": "Yard", "file": "scenes/showcase.json"},
                    {"name": "YARD", "file": "scenes/showcase.json"})");
    std::ofstream(build) << text;
    const std::string content = " --content " + (dir.path() / "content").string();
    // `YARD` also matches `Yard` when case is ignored, but an exact match wins, so this is not
    // ambiguous.
    const CommandResult exact = RunTracklayer("dump YARD" + content);
    EXPECT_EQ(exact.exitCode, 0) << exact.output;
    // `yard` is neither name exactly and both when case is ignored, so the command must refuse
    // instead of picking the first.
    const CommandResult either = RunTracklayer("dump yard" + content);
    EXPECT_EQ(either.exitCode, 2) << either.output;
    EXPECT_TRUE(Has(either.output, "'yard' names 2 scenes that differ only in case"))
        << either.output;
}
