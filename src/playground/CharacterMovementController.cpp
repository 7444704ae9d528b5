/*
 * Finds the input manager and the rigid body once, then turns the manager's direction into
 * velocity and rotation when a subclass calls the steering step.
 */
#include "playground/CharacterMovementController.h"

#include <cmath>

#include "platform/Time.h"

void CharacterMovementController::OnCreated() {
    _inputController = GetComponent<AInputManager>();
    _rb = GetComponent<Rigidbody>();
}

void CharacterMovementController::CheckContent(FieldContext& context) const {
    // Looks the components up afresh, so the check does not depend on OnCreated having filled the
    // references.
    if (sceneObject().GetComponent<AInputManager>() == nullptr)
        context.Error("needs a finger-input manager (an AInputManager) on the same object");
    if (sceneObject().GetComponent<Rigidbody>() == nullptr)
        context.Error("needs a Rigidbody on the same object");
}

void CharacterMovementController::SteerAlongInputDirection() {
    AInputManager* input = _inputController.get();
    Rigidbody* rb = _rb.get();
    if (input == nullptr || rb == nullptr)
        return;
    const Vec3 direction = input->inputDirection;
    // Returning here also keeps the facing: atan2 of two zeros is 0 and would turn the body
    // towards yaw 0.
    if (direction == Vec3::zero()) {
        rb->SetVelocity(Vec3::zero());
        rb->SetAngularVelocity(Vec3::zero());
        return;
    }
    // The direction's length counts: 0.5 at a movementSpeed of 4 gives a speed of 2.
    rb->SetVelocity(direction * movementSpeed);
    // The input lies in the ground plane, so facing it is a yaw alone.
    const float yaw = std::atan2(direction.x, direction.z) * MathF::Rad2Deg;
    // With x first, the angle is measured from +z: direction (1, 0, 0) gives 90 degrees.
    const Quat target = Quat::Euler(0.0f, yaw, 0.0f);
    // Covers a share of the remaining turn, so it slows near the target: 0.02 seconds x 10 is a
    // fifth per step.
    rb->MoveRotation(Quat::Slerp(rb->rotation(), target, Time::fixedDeltaTime() * rotationSpeed));
}
