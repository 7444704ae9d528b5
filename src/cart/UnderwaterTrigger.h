#pragma once
// Tells the HUD that the player has gone under water (or, with isExit, come back up) when the
// player's character enters its trigger volume. Fires once: its object deactivates itself.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class UnderwaterTrigger : public Component {
    TL_COMPONENT(UnderwaterTrigger)

    // --- designer settings
    // False at the way into the water, true at the way out.
    bool isExit = false;

    TL_FIELDS(UnderwaterTrigger, t) { t.Field("isExit", &UnderwaterTrigger::isExit); }

protected:
    void OnTriggerEntered(Collider& other) override;
};
