#pragma once
// Changes how fast the first cart that enters it rolls by itself along a transition path: the
// cart's automatic follow speed moves to its initial value x multiplier over a few seconds.
// Fires once.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class CartSpeedAlterationTrigger : public Component {
    TL_COMPONENT(CartSpeedAlterationTrigger)

    // --- designer settings
    float multiplier = 1.0f;
    float secondsNeededForCompleteEffectiveness = 1.0f;

    TL_FIELDS(CartSpeedAlterationTrigger, t) {
        t.Field("multiplier", &CartSpeedAlterationTrigger::multiplier).Min(0).Ratio();
        t.Field("secondsNeededForCompleteEffectiveness",
                &CartSpeedAlterationTrigger::secondsNeededForCompleteEffectiveness)
            .Min(0)
            .Duration();
    }

    bool triggered() const { return _triggered; }

protected:
    void OnTriggerEntered(Collider& other) override;

private:
    bool _triggered = false;
};
