#pragma once
// The root of one level placed inside a scene. The level manager activates the one whose ID is
// the current level and deactivates the others.

#include <cstdint>

#include "levels/ILevelResetProperties.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Level : public Component {
    TL_COMPONENT(Level)
    TL_FIELDS(Level, t) { t.Field("levelID", &Level::levelID); }

    // --- designer
    int32_t levelID = 0;

    // --- identity
    int32_t LevelID() const { return levelID; }
    void SetLevelID(int32_t id) { levelID = id; }

    // --- reset
    // Puts the level back to its start; nothing to do for a plain level.
    virtual void ResetLevel(ILevelResetProperties* /*levelResetProperties*/) {}
};
