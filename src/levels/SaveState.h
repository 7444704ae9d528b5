#pragma once
// The player's progress and settings: the one record the save store keeps (see SaveManager).
// A constructed record holds zeros and empty lists; LoadPreCreatedSaveState turns it into the
// record of a first run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelOrderIndex.h"

struct SaveState {
    bool isFirstPlay = false;
    int32_t lastLevelID = 0;
    int32_t previousLevelID = 0;
    // -1 until a level has been chosen past the end of the level order.
    int32_t lastRandomLevelID = 0;
    int32_t levelCounter = 0;
    std::vector<int32_t> newOrOrderChangedLevels;
    std::vector<LevelOrderIndex> levelOrder;
    std::vector<int32_t> completedLevels;
    // Kept in the record for older saves; nothing reads or writes it.
    std::optional<std::string> levelOrderText;
    bool isHapticOn = false;
    bool isSoundsOn = false;
    bool isTutorialShown = false;
    int32_t currentCurrencyAmount = 0;

    // Sets the first-run values of the switches, the tutorial flag, the first-play flag, the
    // random level and the counter; leaves every other field as it is.
    void LoadPreCreatedSaveState();

    bool operator==(const SaveState&) const = default;

    // --- record fields, in stored order (see Helper)
    static constexpr std::string_view kXmlName = "SaveState";
    template <class Self, class Field>
    static void Fields(Self& self, Field&& field) {
        field("isFirstPlay", self.isFirstPlay);
        field("lastLevelID", self.lastLevelID);
        field("previousLevelID", self.previousLevelID);
        field("lastRandomLevelID", self.lastRandomLevelID);
        field("levelCounter", self.levelCounter);
        field("newOrOrderChangedLevels", self.newOrOrderChangedLevels);
        field("levelOrder", self.levelOrder);
        field("completedLevels", self.completedLevels);
        field("levelOrderText", self.levelOrderText);
        field("isHapticOn", self.isHapticOn);
        field("isSoundsOn", self.isSoundsOn);
        field("isTutorialShown", self.isTutorialShown);
        field("currentCurrencyAmount", self.currentCurrencyAmount);
    }
};
