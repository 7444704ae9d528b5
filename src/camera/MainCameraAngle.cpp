/*
 * Applies the shared offset and rotation on creation, then moves the offset's height with the
 * stack size. ChangeYForTopStack and ResetCameraToBeforeRising write the shared offset first and
 * then tween this instance's camera toward it. cameraYBeforeRising links the two: the first rise
 * records it, later rises count from it, and the reset returns to it.
 */
#include "camera/MainCameraAngle.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "camera/RigCamera.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<MainCameraAngle>("ChangeCameraOffset",
                                                &MainCameraAngle::ChangeCameraOffset),
     MessageRegistry::Register<MainCameraAngle>("ChangeCameraOffsetSlowly",
                                                &MainCameraAngle::ChangeCameraOffsetSlowly),
     MessageRegistry::Register<MainCameraAngle>("ChangeCameraAngle",
                                                &MainCameraAngle::ChangeCameraAngle),
     MessageRegistry::Register<MainCameraAngle>("ResetCameraToBeforeRising",
                                                &MainCameraAngle::ResetCameraToBeforeRising),
     true);
}  // namespace

void MainCameraAngle::OnCreated() {
    // Comes first: ChangeCameraOffset does nothing until the reference is set.
    _virtualCamera = RigCamera::Find(*this);
    ChangeCameraOffset();
    ChangeCameraAngle();
    instance = this;
}

void MainCameraAngle::ChangeCameraOffset() {
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->body.followOffset = offset.ToVec3();
}

void MainCameraAngle::ChangeCameraOffsetSlowly() {
    if (riseTween.IsActive())
        riseTween.Kill();
    riseTween =
        RigCamera::TweenFollowOffset(_virtualCamera, offset.ToVec3(), 0.5f).SetTarget(*this);
}

// Turns the object itself, so it works without a virtual camera.
void MainCameraAngle::ChangeCameraAngle() {
    sceneObject().SetRotation(Quat::Euler(angle.ToVec3()));
}

void MainCameraAngle::ChangeYForTopStack(int stackCount) {
    // A stack back at or below the start count does not lower the camera;
    // ResetCameraToBeforeRising does.
    if (stackCount <= riseStartStackCount)
        return;
    if (cameraYBeforeRising == 0)
        SetCameraYBeforeRising();
    // Counted from the recorded height, so repeated calls do not add up. With the defaults, 20
    // balls give 0.5 * 5 + 13 = 15.5, cut to 15; 40 give 25.5, held at 19.
    double height = static_cast<double>(riseAmountForEachBall) *
                        (static_cast<double>(stackCount) - riseStartStackCount) +
                    cameraYBeforeRising;
    // Clamped before it becomes an int, so no stack size can overflow it.
    height = std::clamp(height, static_cast<double>(INT_MIN), static_cast<double>(maxCameraY));
    offset = {offset.x, static_cast<int>(std::trunc(height)), offset.z};
    ChangeCameraOffsetSlowly();
}

void MainCameraAngle::SetCameraYBeforeRising() {
    cameraYBeforeRising = offset.y;
}

// Keeps the recorded height, so the next rise starts from the same base.
void MainCameraAngle::ResetCameraToBeforeRising() {
    if (cameraYBeforeRising == 0)
        return;
    offset = {offset.x, cameraYBeforeRising, offset.z};
    ChangeCameraOffsetSlowly();
}

void MainCameraAngle::CheckContent(FieldContext& context) const {
    RigCamera::Require(*this, context);
}
