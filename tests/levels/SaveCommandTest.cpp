// The saves as a player meets them: through the tracklayer executable, over a data directory.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>

#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"

namespace {
struct CommandRun {
    int status;
    std::string output;  // stdout and stderr
};

CommandRun Tracklayer(const std::string& arguments) {
    const std::string command = std::string(TRACKLAYER_BINARY) + " " + arguments + " 2>&1";
    CommandRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

TEST(SaveCommand, ProgressSurvivesRestartsAndShowPrintsIt) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    const CommandRun first = Tracklayer("sim --frames 3" + data);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(Has(first.output, "No save file found, creating a new one!"));
    const CommandRun second = Tracklayer("sim --frames 3" + data);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_FALSE(Has(second.output, "No save file found"))
        << "the second start reads the first's save";

    const CommandRun show = Tracklayer("save show" + data);
    ASSERT_EQ(show.status, 0) << show.output;
    EXPECT_TRUE(
        show.output.starts_with("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<SaveState "));
    EXPECT_TRUE(Has(show.output, "<isFirstPlay>false</isFirstPlay>"));

    const CommandRun reset = Tracklayer("save reset" + data);
    ASSERT_EQ(reset.status, 0) << reset.output;
    EXPECT_TRUE(Has(reset.output, "Deleting the save record"));
    EXPECT_NE(Tracklayer("save show" + data).status, 0);
    EXPECT_TRUE(Has(Tracklayer("sim --frames 3" + data).output, "No save file found"));
}

TEST(SaveCommand, ACorruptedSaveFileIsLoggedKeptAndReplacedByAFirstRunRecord) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    std::ofstream(dir.path() / "prefs.json") << "{\"save\": \"this is not a record\"}";
    const CommandRun sim = Tracklayer("sim --frames 3" + data);
    ASSERT_EQ(sim.status, 0) << sim.output;
    EXPECT_TRUE(Has(sim.output, "could not be read")) << sim.output;
    const CommandRun show = Tracklayer("save show" + data);
    ASSERT_EQ(show.status, 0) << show.output;
    EXPECT_TRUE(Has(show.output, "an unreadable record was kept under \"save.corrupt-"));
    EXPECT_TRUE(Has(show.output, "<levelCounter>1</levelCounter>"));
}

TEST(SaveCommand, CommandsExplainThemselvesAndRefuseNonsense) {
    for (const char* help : {"save --help", "levels --help", "sim --help"}) {
        const CommandRun run = Tracklayer(help);
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_TRUE(Has(run.output, "--data-dir DIR")) << help;
    }
    EXPECT_EQ(Tracklayer("save").status, 2);
    EXPECT_EQ(Tracklayer("save show reset").status, 2);
    EXPECT_EQ(Tracklayer("levels export").status, 2);
}

TEST(SaveCommand, LevelsExportWritesTheOrderIntoTheGivenFolder) {
    TempDir dir;
    const CommandRun run = Tracklayer("levels export " + dir.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dir.path() / "LevelOrderText1.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(Tracklayer("levels order").output, text + "\n");
}
