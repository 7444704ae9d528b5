#pragma once
// A trigger volume that switches the view when the player's character enters it; computer
// characters pass through without effect.

#include "camera/MyCamSwitcher.h"
#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/SceneGraph.h"

class CamSwitchTrigger : public Component {
    TL_COMPONENT(CamSwitchTrigger)

    MyCamSwitcher::CamStates camStates = MyCamSwitcher::CamStates::DefaultCam;

    TL_FIELDS(CamSwitchTrigger, t) { t.Field("camStates", &CamSwitchTrigger::camStates); }
    // The state must be a view, and the object needs a trigger collider to be entered.
    void CheckContent(FieldContext& context) const;

protected:
    void OnTriggerEntered(Collider& other) override;
};
