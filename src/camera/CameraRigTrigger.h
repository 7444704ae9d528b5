#pragma once
// A trigger volume that calls camera rig operations by name when the player's character enters
// it: a level frames a stretch its own way ("HoldFraming" then "ChangeCameraAngle" on a rig
// camera), shakes the view ("ShakeCamera" on the shake), or lets the play's framing take over
// again ("ResumeFraming"). The operations are the rig components' registered messages
// (docs/cameras.md lists them); computer characters pass through without effect.

#include <vector>

#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/SceneGraph.h"
#include "platform/ui/Button.h"

class CameraRigTrigger : public Component {
    TL_COMPONENT(CameraRigTrigger)

    // Sent in order, each to its object.
    std::vector<Button::MessageCall> messages;
    // Fires on the first entry only.
    bool once = false;

    TL_FIELDS(CameraRigTrigger, t) {
        t.Field("messages", &CameraRigTrigger::messages);
        t.Field("once", &CameraRigTrigger::once);
    }
    // Every message must be an operation some component registered, and the object needs a
    // trigger collider to be entered.
    void CheckContent(FieldContext& context) const;

    int firedCount() const { return _fired; }

protected:
    void OnTriggerEntered(Collider& other) override;

private:
    int _fired = 0;
};
