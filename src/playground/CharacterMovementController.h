#pragma once
// Base of the rigid-body movers steered by a finger-input manager on the same object: the
// manager and the body are taken when created. Each physics step a subclass turns the manager's
// inputDirection into the body's motion.

#include "playground/AInputManager.h"
#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/SceneGraph.h"

class CharacterMovementController : public Component {
public:
    // --- designer settings
    float movementSpeed = 0.0f;
    float rotationSpeed = 0.0f;

    // Content rule of every subclass: the object carries an input manager and a rigid body.
    void CheckContent(FieldContext& context) const;

protected:
    CharacterMovementController() = default;
    CharacterMovementController(const CharacterMovementController& other)
        : Component(other),
          movementSpeed(other.movementSpeed),
          rotationSpeed(other.rotationSpeed) {}

    template <class T>
    static void DescribeControllerFields(FieldTable<T>& t) {
        t.Field("movementSpeed", &CharacterMovementController::movementSpeed).Speed();
        t.Field("rotationSpeed", &CharacterMovementController::rotationSpeed).Speed();
    }

    void OnCreated() override;

    // Velocity along the input direction, turning to face it; stops dead without input.
    void SteerAlongInputDirection();

    Ref<AInputManager> _inputController;
    Ref<Rigidbody> _rb;
};
