#pragma once
// A two-way switch of a camera's framing: between the one placed in the scene and a test framing.
// Sits on a VirtualCamera's object.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualCamera.h"

class ToggleCameraAngle : public Component {
    TL_COMPONENT(ToggleCameraAngle)

    // --- designer-set
    Vec3 testOffset;
    Vec3 testRotation;  // Euler degrees
    // False: the next switch applies the test framing; true: it restores the initial one.
    bool toggle = false;

    // --- taken when created
    Vec3 initialFollowOffset;
    Vec3 initialRotation;  // Euler degrees

    void ChangeCameraAngle();

    TL_FIELDS(ToggleCameraAngle, t) {
        t.Field("testOffset", &ToggleCameraAngle::testOffset).Position();
        t.Field("testRotation", &ToggleCameraAngle::testRotation).Angle();
        t.Field("toggle", &ToggleCameraAngle::toggle);
    }
    // Needs a VirtualCamera on its object.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;

private:
    Ref<VirtualCamera> _virtualCamera;
};
