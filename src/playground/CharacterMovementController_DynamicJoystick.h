#pragma once
// A rigid body driven by a floating joystick (a ContinuousDynamicJoystickInputManager, as the scene
// pairs it): velocity = inputDirection x movementSpeed, turning towards it; it stops dead on the
// first physics step after the finger is lifted.

#include "playground/CharacterMovementController.h"
#include "platform/Fields.h"

class CharacterMovementController_DynamicJoystick : public CharacterMovementController {
    TL_COMPONENT(CharacterMovementController_DynamicJoystick)

    TL_FIELDS(CharacterMovementController_DynamicJoystick, t) { DescribeControllerFields(t); }

protected:
    void OnPhysicsStep() override { SteerAlongInputDirection(); }
};
