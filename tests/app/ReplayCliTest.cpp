// `sim --record` and `sim --replay` as a developer uses them: a recorded run plays back to the
// same results and the same trace, a replay that no longer matches the build or is damaged is
// refused with what is wrong, and a level's replay stays small.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileLines.h"
#include "RunCommand.h"
#include "TempDir.h"

namespace {
namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The last line of an output that starts with "result: ".
std::string LastResult(const std::string& output) {
    const size_t at = output.rfind("result: ");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

TEST(ReplayCli, AnAutoplayedLevelReplaysToTheSameResultAndTrace) {
    TempDir dir;
    const fs::path replay = dir.path() / "level.replay";
    const CommandResult recorded =
        RunTracklayer("sim --autoplay --skill 0.6 --level 2 --until-end --record " +
                      replay.string() + " --trace " + (dir.path() / "recorded.jsonl").string() +
                      " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const std::string result = LastResult(recorded.output);
    ASSERT_TRUE(Has(result, "level: 2")) << recorded.output;

    const CommandResult replayed = RunTracklayer("sim --replay " + replay.string() + " --trace " +
                                                 (dir.path() / "replayed.jsonl").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_EQ(LastResult(replayed.output), result) << replayed.output;
    const std::vector<std::string> a = FileLines(dir.path() / "recorded.jsonl");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == FileLines(dir.path() / "replayed.jsonl")) << "the traces differ";

    // replay show tells what the file holds and plays it to the same end.
    const CommandResult shown = RunTracklayer("replay show " + replay.string());
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    for (const char* part : {"version 0.1.0, recorded by sim", "start: scene 2 \"Tutorial\"",
                             "played by the autoplayer at skill 0.6", "(a first run)"}) {
        EXPECT_TRUE(Has(shown.output, part)) << part << "\n" << shown.output;
    }
    EXPECT_EQ(LastResult(shown.output), result) << shown.output;
    // The player's saved progress is neither read nor written by a replay.
    EXPECT_FALSE(fs::exists(dir.path() / "other"));
    EXPECT_EQ(RunTracklayer("sim --replay " + replay.string() + " --data-dir " +
                            (dir.path() / "other").string())
                  .exitCode,
              0);
    EXPECT_FALSE(fs::exists(dir.path() / "other" / "prefs.json"));
}

// A hand-made route (drags of the joystick) recorded and replayed: the same trace, and the
// replay file also reads as an input script.
TEST(ReplayCli, AnInputScriptRunReplaysIdentically) {
    TempDir dir;
    const fs::path route = fs::path(TRACKLAYER_SOURCE_DIR) / "tests/app/routes/level1-win.txt";
    const fs::path replay = dir.path() / "route.replay";
    const std::string data = " --data-dir " + (dir.path() / "data").string();
    const CommandResult recorded =
        RunTracklayer("sim --level 1 --frames 1500 --input " + route.string() + " --record " +
                      replay.string() + " --trace " + (dir.path() / "a.jsonl").string() + data);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const CommandResult replayed = RunTracklayer("sim --replay " + replay.string() + " --trace " +
                                                 (dir.path() / "b.jsonl").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_TRUE(Has(replayed.output, "replayed 1500 frames")) << replayed.output;
    const std::vector<std::string> a = FileLines(dir.path() / "a.jsonl");
    EXPECT_GT(a.size(), 50u);
    EXPECT_TRUE(a == FileLines(dir.path() / "b.jsonl")) << "the traces differ";
    // As a script on a fresh save, the replay's inputs make the same run.
    const CommandResult asScript = RunTracklayer(
        "sim --level 1 --frames 1500 --input " + replay.string() + " --trace " +
        (dir.path() / "c.jsonl").string() + " --data-dir " + (dir.path() / "data2").string());
    ASSERT_EQ(asScript.exitCode, 0) << asScript.output;
    EXPECT_TRUE(a == FileLines(dir.path() / "c.jsonl")) << "the script's trace differs";
}

// A replay of a level that has changed since, or of another version, is refused with what
// differs; --replay-anyway plays it with a warning.
TEST(ReplayCli, AReplayOfAChangedLevelOrAnotherVersionIsRefused) {
    TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(fs::path(TRACKLAYER_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const fs::path replay = dir.path() / "run.replay";
    const std::string options = " --content " + content.string();
    ASSERT_EQ(RunTracklayer("sim --level 2 --frames 120 --autoplay --record " + replay.string() +
                            options + " --data-dir " + (dir.path() / "data").string())
                  .exitCode,
              0);
    ASSERT_EQ(RunTracklayer("sim --replay " + replay.string() + options).exitCode, 0);

    // The level's file changes by one value; a scene it never loaded may change freely.
    const fs::path level = content / "scenes" / "tutorial.json";
    std::string text = Read(level);
    const size_t brace = text.find('{');
    ASSERT_NE(brace, std::string::npos);
    Write(level, text.insert(brace + 1, "\"// changed\": \"since the recording\", "));
    std::string showcase = Read(content / "scenes" / "showcase.json");
    Write(content / "scenes" / "showcase.json", showcase + "\n");

    const fs::path versioned = dir.path() / "versioned.replay";
    std::string old = Read(replay);
    old.replace(old.find("version 0.1.0"), 13, "version 0.0.9");
    Write(versioned, old);
    struct Case {
        std::string command;
        std::string says;
    };
    const Case cases[] = {
        {"sim --replay " + replay.string() + options,
         "the content differs from the recording's: changed scenes/tutorial.json (--replay-anyway"},
        {"replay show " + replay.string() + options, "changed scenes/tutorial.json"},
        {"play --replay " + replay.string() + options, "changed scenes/tutorial.json"},
        {"sim --replay " + versioned.string(),
         "it was recorded by version 0.0.9, this is version 0.1.0"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTracklayer(c.command);
        EXPECT_EQ(r.exitCode, 2) << c.command << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << c.command << "\n" << r.output;
        EXPECT_FALSE(Has(r.output, "showcase")) << r.output;
        EXPECT_FALSE(Has(r.output, "replayed")) << r.output;
    }
    const CommandResult anyway =
        RunTracklayer("sim --replay " + replay.string() + options + " --replay-anyway");
    EXPECT_EQ(anyway.exitCode, 0) << anyway.output;
    EXPECT_TRUE(Has(anyway.output,
                    "warning: " + replay.string() + ": the content differs from the recording's"))
        << anyway.output;
    EXPECT_TRUE(Has(anyway.output, "replayed 120 frames")) << anyway.output;
}

// Cut short or garbled, a replay is refused with its line; so is a replay that comes with the
// options it brings itself, and a recording that could not be written at the end.
TEST(ReplayCli, ADamagedReplayIsRefusedWithItsLine) {
    TempDir dir;
    const fs::path replay = dir.path() / "run.replay";
    ASSERT_EQ(RunTracklayer("sim --level 2 --frames 200 --autoplay --record " + replay.string() +
                            " --data-dir " + (dir.path() / "data").string())
                  .exitCode,
              0);
    const std::string text = Read(replay);
    const fs::path cut = dir.path() / "cut.replay";
    Write(cut, text.substr(0, text.size() / 2));
    const fs::path garbled = dir.path() / "garbled.replay";
    std::string g = text;
    const size_t second = g.find('\n', g.find("\ninputs\n") + 8) + 1;
    g.replace(second, 6, "~~~~~~");
    Write(garbled, g);
    int garbledLine = 1;
    for (size_t i = 0; i < second; ++i)
        garbledLine += g[i] == '\n' ? 1 : 0;
    int cutLines = 0;
    for (size_t i = 0; i < text.size() / 2; ++i)
        cutLines += text[i] == '\n' ? 1 : 0;
    struct Case {
        std::string command;
        std::string says;
    };
    const Case cases[] = {
        {"sim --replay " + cut.string(), cut.string() + ": line "},
        {"replay show " + cut.string(), cut.string() + ": line "},
        {"play --replay " + cut.string(), cut.string() + ": line "},
        {"sim --replay " + garbled.string(),
         garbled.string() + ": line " + std::to_string(garbledLine) + ": \"~~~~~~"},
        {"sim --replay " + replay.string() + " --seed 4", "give it without --seed"},
        {"play --replay " + replay.string() + " --autoplay", "give it without --autoplay"},
        {"sim --replay-anyway --frames 3", "--replay-anyway goes with --replay"},
        {"sim --frames 3 --record " + (dir.path() / "none" / "r.replay").string(),
         "cannot write the replay to " + (dir.path() / "none" / "r.replay").string() +
             ": No such file or directory"},
        {"play --render-check --record " + (dir.path() / "r.replay").string(),
         "--render-check runs none of it"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTracklayer(c.command);
        EXPECT_EQ(r.exitCode, 2) << c.command << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << c.command << "\n" << r.output;
        EXPECT_FALSE(Has(r.output, "replayed")) << r.output;
    }
    // The cut is found where the file stops (a line cut in two) or at its last whole line.
    const CommandResult r = RunTracklayer("sim --replay " + cut.string());
    const std::string cutAt = ": line " + std::to_string(cutLines);
    const std::string cutAfter = ": line " + std::to_string(cutLines + 1);
    EXPECT_TRUE(Has(r.output, cutAt) || Has(r.output, cutAfter)) << r.output;
}

// 120 s of the busiest autoplayer on the largest race stay under 64 KB.
TEST(ReplayCli, AReplayOfA120SecondLevelIsAtMost64Kilobytes) {
    TempDir dir;
    const fs::path replay = dir.path() / "race.replay";
    const CommandResult r =
        RunTracklayer("sim --scene Race3 --frames 7200 --autoplay --record " + replay.string() +
                      " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto bytes = fs::file_size(replay);
    EXPECT_LE(bytes, 64u * 1024u);
    // Something was played: the finger moved hundreds of times.
    EXPECT_GT(bytes, 8u * 1024u);
}

}  // namespace
