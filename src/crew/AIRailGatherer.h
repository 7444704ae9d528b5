#pragma once
// A computer-driven character (a miner or a foot boy of any team). Only what the game state
// controller reads is here so far: its team and whether it is a foot boy; the crew subsystem
// builds the rest of it (its state machine, its movement) on this class.

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class AIRailGatherer : public Component {
    TL_COMPONENT(AIRailGatherer)

    // --- designer settings
    TeamColor teamColor = TeamColor::None;
    // The team's second character; a miner otherwise.
    bool isFootBoy = false;

    TL_FIELDS(AIRailGatherer, t) {
        t.Field("teamColor", &AIRailGatherer::teamColor);
        t.Field("isFootBoy", &AIRailGatherer::isFootBoy);
    }
};
