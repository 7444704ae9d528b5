/*
 * Moves its object every frame at a speed derived afresh from initialSpeed. Events do no moving
 * themselves: they flip canMove or add seconds to the slow-down timer, and the frame step reads
 * both. moveSpeed is the input when created and from then on a report of the speed in use.
 */
#include "playground/MoveForward.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Input.h"
#include "platform/Time.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {
// The test speed-up of the Shift key.
constexpr float kShiftSpeedFactor = 4.0f;
}  // namespace

void MoveForward::OnCreated() {
    // Each moving frame overwrites moveSpeed, so the base has to be kept apart; a later change of
    // speed goes through SetSpeed.
    initialSpeed = moveSpeed;
}

void MoveForward::OnEnabled() {
    if (notAffectedByShift)
        return;
    const Handler<> started(this, &MoveForward::GameStarted);
    const Handler<> stopped(this, &MoveForward::GameStopped);
    EventManager::Get<StartForwardMovement>()->AddListener(started);
    EventManager::Get<StartGame>()->AddListener(started);
    EventManager::Get<StopForwardMovement>()->AddListener(stopped);
    EventManager::Get<PauseGame>()->AddListener(stopped);
    EventManager::Get<SlowTheGameDown>()->AddListener(
        Handler<float>(this, &MoveForward::SlowGameDown));
    _subscribed = true;
}

void MoveForward::OnDisabled() {
    // The switch may have changed while enabled; leave exactly what was joined.
    if (!_subscribed)
        return;
    _subscribed = false;
    // These must name the same object and methods as the handlers added in OnEnabled.
    const Handler<> started(this, &MoveForward::GameStarted);
    const Handler<> stopped(this, &MoveForward::GameStopped);
    EventManager::Get<StartForwardMovement>()->RemoveListener(started);
    EventManager::Get<StartGame>()->RemoveListener(started);
    EventManager::Get<StopForwardMovement>()->RemoveListener(stopped);
    EventManager::Get<PauseGame>()->RemoveListener(stopped);
    EventManager::Get<SlowTheGameDown>()->RemoveListener(
        Handler<float>(this, &MoveForward::SlowGameDown));
}

void MoveForward::SlowGameDown(float slowDownDurationToAdd) {
    gameSlowDownDurationLeft += slowDownDurationToAdd;
}

void MoveForward::SetSpeed(float speed) {
    moveSpeed = speed;
    initialSpeed = speed;
}

void MoveForward::OnFrameStep() {
    // A stopped mover leaves before the timer is touched, so a slow-down keeps its remaining
    // seconds until movement resumes.
    if (!canMove)
        return;
    const float dt = Time::deltaTime();
    float speed = initialSpeed;
    gameSlowDownDurationLeft -= dt;
    // At base speed 10 and multiplier 0.8 it runs at 8 while time is left. The timer is then held
    // at 0; otherwise it would keep falling and swallow part of the next slow-down.
    if (gameSlowDownDurationLeft > 0.0f)
        speed = initialSpeed * gameSlowDownMultiplier;
    else
        gameSlowDownDurationLeft = 0.0f;
    // Replaces the slowed speed instead of multiplying it, while the slow-down timer goes on
    // running.
    if (!notAffectedByShift && Input::GetKey(KeyCode::LeftShift))
        speed = initialSpeed * kShiftSpeedFactor;
    moveSpeed = speed;

    SceneObject& self = sceneObject();
    const float step = speed * dt;
    // localMove wins when both direction switches are on.
    if (localMove)
        self.SetLocalPosition(self.localPosition() + Vec3::forward() * step);
    else if (moveToTransformForward)
        self.SetPosition(self.position() + self.forward() * step);
    else
        self.SetPosition(self.position() + Vec3::forward() * step);
}
