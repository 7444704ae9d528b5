#pragma once
// A developer key that raises PhaseReached for a list of teams, as a cart finishing its
// transition would, so that rail spots can be seen following their phase before the tracks
// exist (the rails demo: key 2 opens phase 2 for every team, key 1 goes back to phase 1).

#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/SceneGraph.h"

class PhaseShortcut : public Component {
    TL_COMPONENT(PhaseShortcut)
public:
    KeyCode key = KeyCode::Alpha2;
    int phase = 2;
    std::vector<TeamColor> teams = {TeamColor::Blue, TeamColor::Red, TeamColor::Green};

    TL_FIELDS(PhaseShortcut, t) {
        t.Field("key", &PhaseShortcut::key);
        t.Field("phase", &PhaseShortcut::phase).Range(1, 64);
        t.Field("teams", &PhaseShortcut::teams);
    }

protected:
    void OnFrameStep() override;
};
