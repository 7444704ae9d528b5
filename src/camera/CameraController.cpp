/*
 * Glides the rig after its target once per late frame step while following is allowed, and jumps
 * it there when a level starts or a scene message asks.
 */
#include "camera/CameraController.h"

#include "platform/Time.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<CameraController>("TeleportCameraToFollowTarget",
                                                 &CameraController::TeleportCameraToFollowTarget),
     true);
}  // namespace

void CameraController::OnCreated() {
    // Child order decides: the search stops at the first child that yields a camera.
    for (const SceneObject* child : sceneObject().children()) {
        if (Camera* camera = child->GetComponentInChildren<Camera>()) {
            _camera = camera;
            break;
        }
    }
    _canFollow = true;
    _isShaking = false;
}

void CameraController::OnLateFrameStep() {
    SceneObject* target = followTarget.get();
    if (!_canFollow || target == nullptr)
        return;
    const Vec3 goal = target->position() + offset;
    // At followSpeed 5 a 0.02 s frame gives 0.1; a 0.3 s frame gives 1.5, clamped to 1 so the rig
    // cannot overshoot.
    const float share = MathF::Clamp(Time::deltaTime() * followSpeed, 0.0f, 1.0f);
    const Vec3 current = sceneObject().position();
    sceneObject().SetPosition(current + (goal - current) * share);
}

// Ignores _canFollow, so it moves a held rig too.
void CameraController::TeleportCameraToFollowTarget() {
    if (SceneObject* target = followTarget.get())
        sceneObject().SetPosition(target->position() + offset);
}

void CameraController::OnLevelStarted(int) {
    TeleportCameraToFollowTarget();
}
