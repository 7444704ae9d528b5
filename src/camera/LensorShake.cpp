/*
 * Runs a shake as a countdown: ShakeCamera raises the camera's noise gain and loads shakeTimer,
 * and OnFrameStep runs the timer down and clears the gain. StartGame and PauseGame switch the flag
 * that lets intensity grow. The CameraShake event or a scene message starts a shake at the
 * strength reached by then.
 */
#include <string>

#include "camera/LensorShake.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<LensorShake>("ShakeCamera", &LensorShake::ShakeCamera), true);
}  // namespace

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void LensorShake::OnCreated() {
    // A duplicate returns before it can take over Instance; the comparison with this keeps a
    // registered one from destroying itself.
    if (Instance && Instance.get() != this) {
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
}

void LensorShake::OnEnabled() {
    EventManager::Get<StartGame>()->AddListener(
        Handler<>(this, &LensorShake::StartIncreasingIntensity));
    EventManager::Get<PauseGame>()->AddListener(
        Handler<>(this, &LensorShake::StopIncreasingIntensity));
    EventManager::Get<CameraShake>()->AddListener(Handler<>(this, &LensorShake::ShakeCamera));
}

void LensorShake::OnDisabled() {
    EventManager::Get<StartGame>()->RemoveListener(
        Handler<>(this, &LensorShake::StartIncreasingIntensity));
    EventManager::Get<PauseGame>()->RemoveListener(
        Handler<>(this, &LensorShake::StopIncreasingIntensity));
    EventManager::Get<CameraShake>()->RemoveListener(Handler<>(this, &LensorShake::ShakeCamera));
}

// An entry that is itself empty also gives null, without a log line, so callers test the result.
VirtualCamera* LensorShake::ActiveCamera() {
    const int index = currentActiveCameraIndex;
    if (index < 0 || index >= static_cast<int>(_lensorVirtualCameras.size())) {
        Log::Errorf("LensorShake on \"{}\": no camera at index {} (it has {})",
                    sceneObject().name(), index, _lensorVirtualCameras.size());
        return nullptr;
    }
    return _lensorVirtualCameras[static_cast<size_t>(index)].get();
}

void LensorShake::ShakeCamera() {
    if (VirtualCamera* camera = ActiveCamera())
        camera->noise.amplitudeGain = intensity;
    // Reloaded, not added to: a shake asked for with 0.05 s left of 0.2 runs 0.2 s from now.
    shakeTimer = time;
}

void LensorShake::OnFrameStep() {
    const float dt = Time::deltaTime();
    if (shakeTimer > 0.0f) {
        shakeTimer -= dt;
        // Reached once per shake: with 0.01 s left a 0.016 s frame gives -0.006, the gain drops to
        // 0, and the next frame skips the block.
        if (shakeTimer <= 0.0f) {
            if (VirtualCamera* camera = ActiveCamera())
                camera->noise.amplitudeGain = 0.0f;
        }
    }
    // From 1.0 at 0.05 per second, a minute of growth gives 4.0; a shake already running keeps the
    // gain it began with.
    if (canIncreaseIntensity)
        intensity += dt * intensityIncreaseMultiplier;
}

void LensorShake::CheckContent(FieldContext& context) const {
    const int index = currentActiveCameraIndex;
    if (index < 0 || index >= static_cast<int>(_lensorVirtualCameras.size())) {
        FieldContext::Scope scope(context, "currentActiveCameraIndex");
        context.Error(std::to_string(index) + " names no camera of lensorVirtualCameras (it has " +
                      std::to_string(_lensorVirtualCameras.size()) + ")");
    }
}
