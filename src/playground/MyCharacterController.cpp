/*
 * Shifts and leans a character in response to pointer moves. OnPointerMove passes the movement to
 * FollowRoad, which either counts down a rest or applies the lean and the sideways step. The frame
 * step watches for release separately. Both paths turn the object through TurnTo, the one place
 * that starts or kills the rotation tween.
 */
#include "playground/MyCharacterController.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "input/InputManager.h"
#include "platform/Input.h"
#include "platform/Time.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {
// Seconds of the lean towards a drag.
constexpr float kLeanDuration = 0.5f;

// Accepts a mouse release or the end of the first touch; the touch count is checked first because
// GetTouch needs an existing touch.
bool PointerReleasedThisFrame() {
    if (Input::GetMouseButtonUp(0))
        return true;
    if (Input::touchCount() == 0)
        return false;
    const TouchPhase phase = Input::GetTouch(0).phase;
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}
}  // namespace

void MyCharacterController::OnCreated() {
    _initialPos = sceneObject().position();
    _initialRot = sceneObject().eulerAngles();
    // The countdown and DisableInput overwrite the working fields, so these copies are what they
    // are restored from.
    initialRotationResetSmoothnessDelay = rotationResetSmoothnessDelay;
    initialRotationBool = rotation;
    initialPositionBool = position;
}

void MyCharacterController::OnEnabled() {
    InputManager::OnPointerMove.Subscribe(
        Handler<Vec3, Vec3>(this, &MyCharacterController::OnPointerMove));
    EventManager::Get<StartUserInput>()->AddListener(
        Handler<>(this, &MyCharacterController::EnableInput));
    EventManager::Get<StopUserInput>()->AddListener(
        Handler<>(this, &MyCharacterController::DisableInput));
}

void MyCharacterController::OnDisabled() {
    InputManager::OnPointerMove.Unsubscribe(
        Handler<Vec3, Vec3>(this, &MyCharacterController::OnPointerMove));
    EventManager::Get<StartUserInput>()->RemoveListener(
        Handler<>(this, &MyCharacterController::EnableInput));
    EventManager::Get<StopUserInput>()->RemoveListener(
        Handler<>(this, &MyCharacterController::DisableInput));
}

void MyCharacterController::EnableInput() {
    rotation = initialRotationBool;
    position = initialPositionBool;
}

void MyCharacterController::DisableInput() {
    rotation = false;
    position = false;
}

void MyCharacterController::OnPointerMove(Vec3 delta, Vec3 /*pointerPosition*/) {
    Vec2 offset{delta.x, delta.y};
    if (invertControls)
        offset = -offset;
    FollowRoad(offset);
}

void MyCharacterController::FollowRoad(Vec2 offset) {
    const float dt = Time::deltaTime();
    // Vertical movement counts as movement here, so it restarts the delay although only x steers.
    // The delay runs down only in calls with an almost zero offset.
    if (offset.magnitude() <= 1e-5f && rotation) {
        rotationResetSmoothnessDelay -= dt;
        if (rotationResetSmoothnessDelay <= 0.0f)
            TurnTo(0.0f, rotationResetDuration);
        return;
    }
    rotationResetSmoothnessDelay = initialRotationResetSmoothnessDelay;
    if (rotation)
        RotateTowardsMoveDirection(offset.x);

    SceneObject& self = sceneObject();
    const Vec3 p = self.localPosition();
    // Ten pixels in a 0.02 s frame at sensitivity 0.22 move the target by 0.044. The limit applies
    // to the target, before lerpSpeed takes its share of the way.
    const float x =
        MathF::Clamp(p.x + offset.x * dt * dragSensitivity, -trackOffsetLimit, trackOffsetLimit);
    if (position)
        self.SetLocalPosition(p + (Vec3(x, p.y, p.z) - p) * MathF::Clamp01(lerpSpeed));
}

void MyCharacterController::RotateTowardsMoveDirection(float offset) {
    // At 4.5 degrees per pixel and a limit of 1.5, a third of a pixel already gives the full lean.
    const float angle =
        MathF::Clamp(rotationSensitivity * offset, -rotationOffsetLimit, rotationOffsetLimit);
    TurnTo(angle, kLeanDuration);
}

void MyCharacterController::OnFrameStep() {
    if (rotation && PointerReleasedThisFrame())
        TurnTo(0.0f, rotationResetDuration);
}

void MyCharacterController::TurnTo(float yaw, float duration) {
    // A running turn to the same yaw is left alone, since restarting it on every call would keep
    // it from finishing. The exact comparison works for repeated targets such as 0 or the clamped
    // limit; any other yaw replaces the turn.
    if (_rotationTween.IsActive()) {
        if (_turnYaw == yaw)
            return;
        _rotationTween.Kill();
    }
    _turnYaw = yaw;
    SceneObject& self = sceneObject();
    const Quat target = Quat::Euler(0.0f, yaw, 0.0f);
    // A zero duration snaps to the target and also keeps the division below from dividing by zero.
    if (duration <= 0.0f) {
        self.SetLocalRotation(target);
        return;
    }
    // A tween shows its start value on the frame it begins, so a turn retargeted every frame
    // of a drag would never leave its start: take this frame's share of the turn at once.
    const float first = EaseValue(Tween::defaultEase(), Time::deltaTime() / duration);
    self.SetLocalRotation(Quat::Slerp(self.localRotation(), target, first));
    _rotationTween = Tween::RotateLocal(self, target, duration);
}
