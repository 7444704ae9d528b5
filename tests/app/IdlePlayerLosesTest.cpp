// Every level of the authored order, played headless by a player who taps the start panel and
// then does nothing: a computer team must finish first. Run through `tracklayer sim` with an
// input script, and read from its event trace, as a player's run would be.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunCommand.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ReadContent(const char* file) {
    std::ifstream in(fs::path(TRACKLAYER_SOURCE_DIR) / "content" / file);
    return json::parse(in, nullptr, true, true);
}

// The build-list names of the levels of the authored order, in order.
std::vector<std::string> AuthoredLevels() {
    const json build = ReadContent("build.json");
    const json start = ReadContent("scenes/start.json");
    std::vector<std::string> names;
    for (const json& object : start["objects"]) {
        for (const json& component : object.value("components", json::array())) {
            if (component.value("type", "") != "LevelManager")
                continue;
            for (const json& entry : component["levelOrder"]) {
                const json& scene = build["scenes"][entry["LevelID"].get<size_t>()];
                names.push_back(scene.value("name", ""));
            }
        }
    }
    return names;
}

struct Finish {
    std::string winner;
    double time = -1;
    int wins = 0;
};

Finish ReadFinish(const fs::path& trace) {
    Finish f;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"event\":\"GameFinishedATeamWon\"") == std::string::npos)
            continue;
        const json e = json::parse(line);
        ++f.wins;
        f.winner = e["payload"][0].get<std::string>();
        f.time = e["time"].get<double>();
    }
    return f;
}

TEST(IdlePlayer, LosesEveryLevelOfTheAuthoredOrderToAComputerTeam) {
    const std::vector<std::string> levels = AuthoredLevels();
    ASSERT_GE(levels.size(), 4u) << "a tutorial and at least three races";
    EXPECT_EQ(levels.front(), "Tutorial");
    TempDir dir;
    const fs::path script = dir.path() / "idle.txt";
    std::ofstream(script) << "# tap the start panel, then nothing\n0.5s tap 0.5 0.5\n";
    std::printf("%-10s %-8s %s\n", "level", "winner", "game seconds");
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        const fs::path trace = dir.path() / (level + ".jsonl");
        // Three minutes of game time: twice the longest race.
        const CommandResult r = RunTracklayer(
            "sim --scene " + level + " --frames 10800 --input " + script.string() + " --trace " +
            trace.string() + " --data-dir " + (dir.path() / ("data-" + level)).string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Finish f = ReadFinish(trace);
        std::printf("%-10s %-8s %.1f\n", level.c_str(), f.winner.c_str(), f.time);
        EXPECT_EQ(f.wins, 1) << "exactly one team finishes first";
        EXPECT_TRUE(f.winner == "Red" || f.winner == "Green") << f.winner;
        EXPECT_GT(f.time, 30.0) << "no race is over before the player could have played it";
    }
}

}  // namespace
