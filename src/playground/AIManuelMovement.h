#pragma once
// A keyboard mover for testing: while a direction key is held it moves its object along that world
// axis at _speedMultiplier units per second and faces it. The arrow keys, or W A S D with useWasd.
// Keys held together add their moves; the last in the order forward, back, left, right sets the
// facing.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class AIManuelMovement : public Component {
    TL_COMPONENT(AIManuelMovement)

    // --- designer settings
    // Units per second.
    float _speedMultiplier = 0.0f;
    bool useWasd = false;

    TL_FIELDS(AIManuelMovement, t) {
        t.Field("_speedMultiplier", &AIManuelMovement::_speedMultiplier).Ratio();
        t.Field("useWasd", &AIManuelMovement::useWasd);
    }

protected:
    void OnFrameStep() override;
};
