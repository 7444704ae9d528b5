#pragma once
// One entry of the authored level order: a level ID and an optional name. Stored in the save
// record by field name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Fields.h"

struct LevelOrderIndex {
    int32_t LevelID = 0;
    // None and empty both mean "no name".
    std::optional<std::string> LevelName;

    LevelOrderIndex() = default;
    LevelOrderIndex(int32_t levelID, std::optional<std::string> levelName)
        : LevelID(levelID), LevelName(std::move(levelName)) {}

    bool operator==(const LevelOrderIndex&) const = default;

    TL_RECORD_FIELDS(LevelOrderIndex, t) {
        t.Field("LevelID", &LevelOrderIndex::LevelID);
        t.Field("LevelName", &LevelOrderIndex::LevelName);
    }

    // --- record fields, in stored order (see Helper)
    static constexpr std::string_view kXmlName = "LevelOrderIndex";
    template <class Self, class Field>
    static void Fields(Self& self, Field&& field) {
        field("LevelID", self.LevelID);
        field("LevelName", self.LevelName);
    }
};
