#pragma once
// What each level of the authored order is meant to be: its difficulty band, whether it brings
// the teams to fights, and how often its crews may need the stuck-walk watch. Read by the
// difficulty table and the stuck-walk test.
#include <algorithm>
#include <array>
#include <cstring>

struct Band {
    const char* level;
    double lowest;  // skill needed, from lowest to lowest + 0.1
    bool fights;    // the level brings the teams together
    // Full-skill wins of the ten seeds at least.
    int fullSkillWins;
    // At most this many of the ten full-skill seeds need a stuck-walk rescue. In the contested
    // levels the computer crews still walk into each other and into the scattered rails, and
    // the watch puts one back in most seeds: their bound is 1 like the others' once characters
    // walk round what blocks them.
    int rescueSeeds;
};

// The authored order's bands; a level added to the order needs a row here.
constexpr std::array kBands{
    Band{"Tutorial", 0.1, false, 8, 1},
    Band{"Race1", 0.2, false, 8, 1},
    Band{"Race2", 0.2, false, 8, 1},
    Band{"Race3", 0.2, false, 8, 1},
    Band{"MiddleField", 0.3, true, 8, 10},
    Band{"Crossfire", 0.3, true, 8, 10},
    Band{"Stampede", 0.3, true, 8, 10},
    // The Green crew meets the player's but is weaker: it loses its stacks, the player keeps his.
    Band{"Neighbours", 0.3, false, 8, 10},
    Band{"LongWater", 0.4, false, 8, 1},
    Band{"GateAlley", 0.4, true, 8, 10},
    Band{"Speedway", 0.5, true, 8, 10},
    Band{"Narrow", 0.6, false, 8, 1},
    Band{"Rush", 0.7, true, 8, 10},
    Band{"Quarry", 0.8, false, 8, 1},
    Band{"DeepYard", 0.8, false, 8, 1},
};

// The band of the level named `name`, or null when the order holds a level without one.
inline const Band* BandOf(const char* name) {
    const auto band = std::find_if(kBands.begin(), kBands.end(),
                                   [&](const Band& b) { return std::strcmp(b.level, name) == 0; });
    return band == kBands.end() ? nullptr : &*band;
}
