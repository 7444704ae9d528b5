// The saves as a player meets them: through the tracklayer executable, over a data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace {
// The match is exact and case-sensitive, and it may fall anywhere in the output, so log lines
// around the expected text don't matter.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

// Each command is its own process, so only the data directory carries state from one step to the
// next. The order is the scenario: create, reload, show, reset, then start over.
TEST(SaveCommand, ProgressSurvivesRestartsAndShowPrintsIt) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    const CommandResult first = RunTracklayer("sim --frames 3" + data);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(Has(first.output, "No save file found, creating a new one!"));
    const CommandResult second = RunTracklayer("sim --frames 3" + data);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_FALSE(Has(second.output, "No save file found"))
        << "the second start reads the first's save";

    const CommandResult show = RunTracklayer("save show" + data);
    ASSERT_EQ(show.exitCode, 0) << show.output;
    EXPECT_TRUE(
        show.output.starts_with("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<SaveState "));
    // A first-run record starts as a first play, so false here shows that the sim runs changed the
    // record and wrote it back.
    EXPECT_TRUE(Has(show.output, "<isFirstPlay>false</isFirstPlay>"));

    const CommandResult reset = RunTracklayer("save reset" + data);
    ASSERT_EQ(reset.exitCode, 0) << reset.output;
    EXPECT_TRUE(Has(reset.output, "Deleting the save record"));
    // With the record gone there is nothing to print, so show must fail rather than print a
    // default record. The sim run below then has to create a new save.
    EXPECT_NE(RunTracklayer("save show" + data).exitCode, 0);
    EXPECT_TRUE(Has(RunTracklayer("sim --frames 3" + data).output, "No save file found"));
}

// The JSON here is valid and only the value under "save" is bad, so the record is set aside under
// another key instead of the whole file being renamed.
TEST(SaveCommand, ACorruptedSaveFileIsLoggedKeptAndReplacedByAFirstRunRecord) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // process starts.
    std::ofstream(dir.path() / "prefs.json") << "{\"save\": \"this is not a record\"}";
    const CommandResult sim = RunTracklayer("sim --frames 3" + data);
    ASSERT_EQ(sim.exitCode, 0) << sim.output;
    EXPECT_TRUE(Has(sim.output, "could not be read")) << sim.output;
    const CommandResult show = RunTracklayer("save show" + data);
    ASSERT_EQ(show.exitCode, 0) << show.output;
    EXPECT_TRUE(Has(show.output, "an unreadable record was kept under \"save.corrupt-"));
    EXPECT_TRUE(Has(show.output, "<levelCounter>1</levelCounter>"));
}

TEST(SaveCommand, ResetAllAlsoDeletesTheKeptUnreadablePrefsFiles) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    std::ofstream(dir.path() / "prefs.json") << "{ broken";
    // This run meets the unparsable prefs.json and sets it aside as a corrupt- file, which gives
    // the first of the two copies counted below.
    ASSERT_EQ(RunTracklayer("sim --frames 2" + data).exitCode, 0);
    std::ofstream(dir.path() / "prefs.json.corrupt-20240101T000000Z") << "{ older";
    std::ofstream(dir.path() / "notes.txt") << "not the store's";
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        kept += entry.path().filename().string().starts_with("prefs.json.corrupt-") ? 1 : 0;
    // One copy comes from the sim run and one was planted by hand. Without this check, the search
    // after the reset could pass because no copy ever existed.
    ASSERT_EQ(kept, 2);

    const CommandResult reset = RunTracklayer("save reset --all" + data);
    ASSERT_EQ(reset.exitCode, 0) << reset.output;
    EXPECT_TRUE(Has(reset.output, "Deleted the unreadable copy")) << reset.output;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.json.corrupt-"))
            << entry.path();
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "notes.txt"));
    EXPECT_TRUE(Has(RunTracklayer("save reset --all" + data).output, "Nothing to delete"));
}

TEST(SaveCommand, CommandsExplainThemselvesAndRefuseNonsense) {
    for (const char* help : {"save --help", "levels --help", "sim --help", "play --help",
                             "check --help", "dump --help"}) {
        const CommandResult run = RunTracklayer(help);
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(Has(run.output, "--data-dir DIR")) << help;
    }
    // Exit code 2 marks wrong usage: a missing subcommand, two subcommands at once, and an export
    // without its folder.
    EXPECT_EQ(RunTracklayer("save").exitCode, 2);
    EXPECT_EQ(RunTracklayer("save show reset").exitCode, 2);
    EXPECT_EQ(RunTracklayer("levels export").exitCode, 2);
    // Every command takes --data-dir, also those that never touch the store.
    TempDir dir;
    EXPECT_EQ(RunTracklayer("check --data-dir " + dir.path().string()).exitCode, 0);
    EXPECT_EQ(RunTracklayer("dump 0 --data-dir " + dir.path().string()).exitCode, 0);
}

TEST(SaveCommand, LevelsExportWritesTheOrderIntoTheGivenFolder) {
    TempDir dir;
    const CommandResult run = RunTracklayer("levels export " + dir.path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(dir.path() / "LevelOrderText1.txt");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty());
    // One line, ended like every text file, and the same as `levels order` prints.
    EXPECT_TRUE(text.ends_with("\n"));
    // The first newline must be the last character: for "1,2\n" both sides are 3. An empty text
    // would also match, as npos on both sides, which is why emptiness is ruled out first.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_EQ(RunTracklayer("levels order").output, text);
}
