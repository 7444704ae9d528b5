// `tracklayer sim --input FILE --trace FILE` as a developer runs it on the first level: the
// script plays like a player, and the trace is the events of a win in the order they happen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileLines.h"
#include "RunCommand.h"
#include "TempDir.h"

namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// The value of "event" in a trace line.
std::string EventOf(const std::string& line) {
    const std::string key = "\"event\":\"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

TEST(SimTrace, AWinByTheBlueCartIsTracedInTheOrderItHappens) {
    TempDir dir;
    const auto script = dir.path() / "win.txt";
    const auto trace = dir.path() / "trace.jsonl";
    // Tap to start, then the developer key that makes the Blue cart finish, then Next.
    Write(script, "# a win\n0.5s tap 0.5 0.5\n1s key B\n3s key Return\n");
    const CommandResult r =
        RunTracklayer("sim --level 1 --frames 240 --input " + script.string() + " --trace " +
                      trace.string() + " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("wrote 2 events"), std::string::npos) << r.output;

    const std::vector<std::string> lines = FileLines(trace);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(EventOf(lines[0]), "GameFinishedATeamWon");
    EXPECT_NE(lines[0].find("\"payload\":[\"Blue\"]"), std::string::npos) << lines[0];
    EXPECT_EQ(EventOf(lines[1]), "StopGame");
    EXPECT_NE(lines[1].find("\"payload\":[]"), std::string::npos) << lines[1];
    // Both in the frame of the key press (frame 60), stamped with frame and game time.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("{\"frame\":60,\"time\":", 0), 0u) << line;
    }
    // Level 1 is outside the level order: the win is not counted.
    const CommandResult saved =
        RunTracklayer("save show --data-dir " + (dir.path() / "data").string());
    EXPECT_NE(saved.output.find("<levelCounter>1</levelCounter>"), std::string::npos)
        << saved.output;
}

// A script the game cannot use is a bad command line: exit status 2, the file, the line and what
// is wrong, and no run (nor a window).
TEST(SimTrace, ABadInputScriptIsRefusedNamingTheFileAndLine) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"1 tap 0.5 0.5\n2 tap 1.5 0.5\n", ": line 2: positions are screen fractions"},
        {"# far away\n\n100000000s tap 0.5 0.5\n", ": line 3: \"100000000s\" is too late"},
        {"1 drag 0 0 1 1 2147483647\n", ": line 1: \"2147483647\" is too long"},
    };
    const auto script = dir.path() / "bad.txt";
    for (const Case& c : cases) {
        Write(script, c.text);
        for (const char* command : {"sim --frames 10", "play"}) {
            const CommandResult r =
                RunTracklayer(std::string(command) + " --input " + script.string() +
                              " --data-dir " + (dir.path() / "data").string());
            EXPECT_EQ(r.exitCode, 2) << command << "\n" << r.output;
            EXPECT_NE(r.output.find(script.string() + c.says), std::string::npos) << command << "\n"
                                                                                  << r.output;
            EXPECT_EQ(r.output.find("ran "), std::string::npos) << r.output;
        }
    }
}

// A trace that cannot be written is an error: refused before the run (exit status 2) when the
// file cannot be made, and the run stopped (exit status 1) when a write fails; the line names
// the file and the system's reason.
TEST(SimTrace, ATraceThatCannotBeWrittenIsAnError) {
    TempDir dir;
    const auto script = dir.path() / "win.txt";
    Write(script, "0.5s tap 0.5 0.5\n1s key B\n");
    const auto file = dir.path() / "a-file";
    Write(file, "not a folder");
    struct Case {
        std::string trace;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"/dev/full", 1,
         "writing the trace to /dev/full failed after 0 events: No space left on device"},
        {(dir.path() / "no-such-folder" / "t.jsonl").string(), 2,
         "cannot write the trace to " + (dir.path() / "no-such-folder" / "t.jsonl").string() +
             ": No such file or directory"},
        {(file / "t.jsonl").string(), 2,
         "cannot write the trace to " + (file / "t.jsonl").string() + ": Not a directory"},
    };
    for (const Case& c : cases) {
        const CommandResult r =
            RunTracklayer("sim --level 1 --frames 240 --input " + script.string() + " --trace " +
                          c.trace + " --data-dir " + (dir.path() / "data").string());
        EXPECT_EQ(r.exitCode, c.status) << c.trace << "\n" << r.output;
        EXPECT_NE(r.output.find("tracklayer sim: " + c.says), std::string::npos) << c.trace << "\n"
                                                                                 << r.output;
        EXPECT_EQ(r.output.find("wrote "), std::string::npos) << r.output;
    }
}

TEST(SimTrace, SceneByNameAndUnknownNames) {
    TempDir dir;
    const std::string data = " --data-dir " + (dir.path() / "data").string();
    CommandResult r = RunTracklayer("sim --frames 5 --scene Showcase" + data);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"Showcase\""), std::string::npos) << r.output;
    r = RunTracklayer("sim --frames 5 --scene NoSuchScene" + data);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("no scene named \"NoSuchScene\""), std::string::npos) << r.output;
    r = RunTracklayer("sim --frames 5 --scene Showcase --level 1" + data);
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

}  // namespace
