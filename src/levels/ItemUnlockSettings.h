#pragma once
// Settings of item unlocks: for each level, the percentage of the next item it unlocks. Authored
// data that the game carries but does not read yet.

#include <cstdint>
#include <vector>

struct ItemUnlockSettings {
    std::vector<int32_t> unlockPercentagesOfLevels;
};
