/*
 * Switches the VirtualCamera's follow offset and the object's own rotation together between two
 * framings, with `toggle` naming the one that comes next.
 */
#include "camera/ToggleCameraAngle.h"

#include "camera/RigCamera.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<ToggleCameraAngle>("ChangeCameraAngle",
                                                  &ToggleCameraAngle::ChangeCameraAngle),
     true);
}  // namespace

// Must run before the first switch: the framing read here is the one restored later.
void ToggleCameraAngle::OnCreated() {
    _virtualCamera = RigCamera::Find(*this);
    if (VirtualCamera* camera = _virtualCamera.get())
        initialFollowOffset = camera->body.followOffset;
    initialRotation = sceneObject().eulerAngles();
}

void ToggleCameraAngle::ChangeCameraAngle() {
    const Vec3 offset = toggle ? initialFollowOffset : testOffset;
    const Vec3 rotation = toggle ? initialRotation : testRotation;
    // Without a camera the rotation still changes and `toggle` still flips, so the two stay in
    // step.
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->body.followOffset = offset;
    sceneObject().SetRotation(Quat::Euler(rotation));
    toggle = !toggle;
}

void ToggleCameraAngle::CheckContent(FieldContext& context) const {
    RigCamera::Require(*this, context);
}
