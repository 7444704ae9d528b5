#pragma once
// A rigid body that runs forward at movementSpeed and is pushed sideways by the x of a
// finger-input manager's direction (a smoothed follow of the finger, as the scene pairs it),
// facing yaw inputDirection.x x rotationSpeed degrees.

#include "playground/CharacterMovementController.h"
#include "platform/Fields.h"

class CharacterMovementController_SmoothFollow : public CharacterMovementController {
    TL_COMPONENT(CharacterMovementController_SmoothFollow)

    TL_FIELDS(CharacterMovementController_SmoothFollow, t) { DescribeControllerFields(t); }

protected:
    void OnPhysicsStep() override;
};
