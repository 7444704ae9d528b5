/*
 * Steers an object sideways from the input manager found on the same object. The frame step reads
 * inputDirection, limits the target x to the path and moves part of the way there, then turns the
 * object towards its lean. The user-input events act only through movementSpeed.
 */
#include "playground/PlayerMovementController.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Time.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void PlayerMovementController::OnCreated() {
    _inputManager = GetComponent<AInputManager>();
    _rigidbody = GetComponent<Rigidbody>();
    initialPathMinX = pathMinX;
    initialPathMaxX = pathMaxX;
}

void PlayerMovementController::OnFirstRun() {
    // StartUserInput restores this copy, so a speed assigned later lasts only until that event.
    _initialMovementSpeed = movementSpeed;
}

void PlayerMovementController::OnEnabled() {
    // The leading colons pick the event type; without them the name would mean this class's own
    // method.
    EventManager::Get<::StartUserInput>()->AddListener(
        Handler<>(this, &PlayerMovementController::StartUserInput));
    EventManager::Get<::StopUserInput>()->AddListener(
        Handler<>(this, &PlayerMovementController::StopUserInput));
}

void PlayerMovementController::OnDisabled() {
    EventManager::Get<::StartUserInput>()->RemoveListener(
        Handler<>(this, &PlayerMovementController::StartUserInput));
    EventManager::Get<::StopUserInput>()->RemoveListener(
        Handler<>(this, &PlayerMovementController::StopUserInput));
}

void PlayerMovementController::StartUserInput() {
    movementSpeed = _initialMovementSpeed;
}

void PlayerMovementController::StopUserInput() {
    // Stops the sideways step only; the lean depends on rotationSpeed and still follows the input.
    movementSpeed = 0.0f;
}

void PlayerMovementController::OnFrameStep() {
    AInputManager* input = _inputManager.get();
    if (input == nullptr)
        return;
    SceneObject& self = sceneObject();
    const float dt = Time::deltaTime();
    const Vec3 p = self.localPosition();
    const float steer = invertMovement ? -input->inputDirection.x : input->inputDirection.x;
    // From x 0 with a steer of 1, speed 10 and a 0.02 s frame, the target is 1 and the step covers
    // 0.2 of the way.
    const float x = MathF::Clamp(p.x + steer, pathMinX, pathMaxX);
    self.SetLocalPosition(p + (Vec3(x, p.y, p.z) - p) * MathF::Clamp01(dt * movementSpeed));
    // The lean follows the raw input, inverted or not.
    const Quat lean = Quat::Euler(0.0f, input->inputDirection.x * rotationSpeed, 0.0f);
    // rotationSpeed sets both the lean angle and the rate, so at 0 the rotation stays as it is.
    self.SetLocalRotation(Quat::Slerp(self.localRotation(), lean, dt * rotationSpeed));
}

void PlayerMovementController::CheckContent(FieldContext& context) const {
    // Looks the component up directly, because _inputManager is filled only in OnCreated.
    if (sceneObject().GetComponent<AInputManager>() == nullptr)
        context.Error("needs a finger-input manager (an AInputManager) on the same object");
    // Equal bounds pass and hold the target x at that one value.
    if (pathMinX > pathMaxX) {
        FieldContext::Scope field(context, "pathMinX");
        context.Error(FieldCodec<float>::Dump(pathMinX) + " lies beyond pathMaxX " +
                      FieldCodec<float>::Dump(pathMaxX));
    }
}
