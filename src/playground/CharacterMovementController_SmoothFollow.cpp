/*
 * Moves and turns a body each physics step, taking only the x of the input direction.
 */
#include "playground/CharacterMovementController_SmoothFollow.h"

#include "platform/Time.h"

void CharacterMovementController_SmoothFollow::OnPhysicsStep() {
    AInputManager* input = _inputController.get();
    Rigidbody* rb = _rb.get();
    if (input == nullptr || rb == nullptr)
        return;
    const Vec3 direction = input->inputDirection;
    const Vec3 forward = rb->rotation() * Vec3::forward();
    // The forward run is scaled by the step time, while direction.x is added as a distance per
    // step.
    rb->MovePosition(rb->position() + forward * (movementSpeed * Time::fixedDeltaTime()) +
                     Vec3(direction.x, 0.0f, 0.0f));
    // The yaw is absolute, not added to the last one: x of 0 faces straight ahead again.
    rb->MoveRotation(Quat::Euler(0.0f, direction.x * rotationSpeed, 0.0f));
}
