#pragma once
// The `stats:` lines `tracklayer sim --until-end` writes after each result line, read back: one
// per team, "stats: Blue gathered: 40 laid: 44 falls: 1 stacks-won: 2 gates: 1 rescues: 0".
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct TeamStats {
    std::string team;
    int gathered = -1;
    int laid = -1;
    int falls = -1;
    int stacksWon = -1;
    int gates = -1;
    int rescues = -1;
};

// One level's lines: the result line and the stats lines that follow it.
struct LevelLines {
    std::string result;
    std::vector<TeamStats> stats;
    // The team's stats, or one with every count at -1 when its line is missing.
    TeamStats Of(const std::string& team) const {
        for (const TeamStats& s : stats) {
            if (s.team == team)
                return s;
        }
        return TeamStats{team};
    }
};

// False when `line` is not a whole stats line.
inline bool ParseStats(const std::string& line, TeamStats& out) {
    char team[16] = {};
    char end = 0;
    const int read = std::sscanf(
        line.c_str(), "stats: %15s gathered: %d laid: %d falls: %d stacks-won: %d gates: %d rescues: %d%c",
        team, &out.gathered, &out.laid, &out.falls, &out.stacksWon, &out.gates, &out.rescues, &end);
    out.team = team;
    return read == 7;
}

// Every level's result line with the stats lines right after it, in order; a stats line that
// does not read is kept with its counts at -1 (a test sees it as wrong).
inline std::vector<LevelLines> ReadLevelLines(const std::string& output) {
    std::vector<LevelLines> levels;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("result: ", 0) == 0) {
            levels.push_back({line, {}});
        } else if (line.rfind("stats: ", 0) == 0 && !levels.empty()) {
            TeamStats s;
            if (!ParseStats(line, s))
                s = TeamStats{line};
            levels.back().stats.push_back(s);
        }
    }
    return levels;
}
