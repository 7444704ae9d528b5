/*
 * Applies the shared offset and rotation on creation, and swaps in one of two end framings when
 * asked, by a call or a scene message.
 */
#include "camera/MidCamAngle.h"

#include "camera/RigCamera.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<MidCamAngle>("ChangeCameraOffset", &MidCamAngle::ChangeCameraOffset),
     MessageRegistry::Register<MidCamAngle>("ChangeCameraAngle", &MidCamAngle::ChangeCameraAngle),
     MessageRegistry::Register<MidCamAngle>("FPSEndGameState", &MidCamAngle::FPSEndGameState),
     MessageRegistry::Register<MidCamAngle>("NonFPSEndGameState", &MidCamAngle::NonFPSEndGameState),
     true);
}  // namespace

void MidCamAngle::OnCreated() {
    // Found first, since ChangeCameraOffset skips its write without a camera.
    _virtualCamera = RigCamera::Find(*this);
    ChangeCameraOffset();
    ChangeCameraAngle();
    instance = this;
}

void MidCamAngle::ChangeCameraOffset() {
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->body.followOffset = offset.ToVec3();
}

void MidCamAngle::ChangeCameraAngle() {
    sceneObject().SetRotation(Quat::Euler(angle.ToVec3()));
}

void MidCamAngle::FPSEndGameState() {
    // Written to the shared offset before ChangeCameraOffset copies it to the camera; the aim
    // change below stays on this camera.
    offset = {6, 10, 0};
    ChangeCameraOffset();
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->aim.trackedObjectOffset = {0, 6.5f, 0};
}

void MidCamAngle::NonFPSEndGameState() {
    // Leaves angle untouched, so a later ChangeCameraAngle undoes this turn.
    sceneObject().SetRotation(Quat::Euler(30, -54, 0));
}

void MidCamAngle::CheckContent(FieldContext& context) const {
    RigCamera::Require(*this, context);
}
