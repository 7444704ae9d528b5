/*
 * Changes the follow offset, dampings and targets of the virtual camera found on creation. Scene
 * messages reach the offset and target operations by name, while the team-won event drives the
 * dampings for as long as the component is enabled. The operations test the camera reference
 * before writing through it.
 */
#include "camera/ChangeCameraSettings.h"

#include "camera/RigCamera.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Log.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<ChangeCameraSettings>("EraseTargets",
                                                     &ChangeCameraSettings::EraseTargets),
     MessageRegistry::Register<ChangeCameraSettings>("ChangeCameraAngle",
                                                     &ChangeCameraSettings::ChangeCameraAngle),
     MessageRegistry::Register<ChangeCameraSettings>("ChangeSettings",
                                                     &ChangeCameraSettings::ChangeSettings),
     true);
}  // namespace

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void ChangeCameraSettings::OnCreated() {
    if (!Instance)
        Instance = this;
    else
        Log::Warning("TWO INSTANCES OF " + sceneObject().name());
    _virtualCamera = RigCamera::Find(*this);
    // Recorded before ChangeCameraAngle can overwrite it, as this is the offset the toggle returns
    // to.
    if (VirtualCamera* camera = _virtualCamera.get())
        initialFollowOffset = camera->body.followOffset;
}

void ChangeCameraSettings::OnEnabled() {
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &ChangeCameraSettings::IncreaseDampings));
}

// Pairs with OnEnabled: the handler is built anew from the same object and method, so a change to
// one must be made in both.
void ChangeCameraSettings::OnDisabled() {
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &ChangeCameraSettings::IncreaseDampings));
}

void ChangeCameraSettings::IncreaseDampings(TeamColor) {
    VirtualCamera* camera = _virtualCamera.get();
    if (camera == nullptr)
        return;
    camera->body.xDamping = camera->body.yDamping = camera->body.zDamping = 3.0f;
    camera->aim.horizontalDamping = camera->aim.verticalDamping = 3.0f;
}

void ChangeCameraSettings::EraseTargets() {
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->ClearTargets();
}

// With toggle false the first call applies newOffset and the second the initial offset. The flag
// flips even without a camera.
void ChangeCameraSettings::ChangeCameraAngle() {
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->body.followOffset = toggle ? initialFollowOffset : newOffset;
    toggle = !toggle;
}

void ChangeCameraSettings::ChangeSettings() {
    if (VirtualCamera* camera = _virtualCamera.get())
        camera->body.followOffset = newOffset;
    // An earlier tween still running is ended first, so that it does not go on writing the offset
    // beside the new one.
    if (_settingsTween.IsActive())
        _settingsTween.Kill();
    _settingsTween = RigCamera::TweenFollowOffset(_virtualCamera, newOffset, 1.0f)
                         .SetEase(Ease::Linear)
                         .SetTarget(*this);
}

void ChangeCameraSettings::CheckContent(FieldContext& context) const {
    RigCamera::Require(*this, context);
}
