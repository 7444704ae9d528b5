#pragma once
// A rigid body that moves along a finger-input manager's direction (a direct follow of the finger's
// motion, as the scene pairs it): velocity = inputDirection x movementSpeed, turning towards it;
// it stops dead on the first physics step without a direction.

#include "playground/CharacterMovementController.h"
#include "platform/Fields.h"

class CharacterMovementController_DirectFollow : public CharacterMovementController {
    TL_COMPONENT(CharacterMovementController_DirectFollow)

    TL_FIELDS(CharacterMovementController_DirectFollow, t) { DescribeControllerFields(t); }

protected:
    void OnPhysicsStep() override { SteerAlongInputDirection(); }
};
