#pragma once
// A sideways steering controller for a character running along a road: each frame it eases its
// local x towards x + the finger-input manager's inputDirection.x (within pathMinX..pathMaxX) and
// leans into the steer. StopUserInput freezes it (speed 0); StartUserInput gives its speed back.

#include "playground/AInputManager.h"
#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/SceneGraph.h"

class PlayerMovementController : public Component {
    TL_COMPONENT(PlayerMovementController)

    // --- designer settings
    // Share of the way to the steered x per second (times the frame time, at most all of it).
    float movementSpeed = 10.0f;
    // Degrees of lean per unit of input, and how fast the lean follows (per second).
    float rotationSpeed = 0.0f;
    float pathMinX = -3.0f;
    float pathMaxX = 3.0f;
    bool invertMovement = false;

    // --- taken when created
    float initialPathMinX = 0.0f;
    float initialPathMaxX = 0.0f;

    // --- the event-driven switches
    // movementSpeed back to its value when first run.
    void StartUserInput();
    // movementSpeed 0.
    void StopUserInput();

    TL_FIELDS(PlayerMovementController, t) {
        t.Field("movementSpeed", &PlayerMovementController::movementSpeed).Speed();
        t.Field("rotationSpeed", &PlayerMovementController::rotationSpeed).Speed();
        t.Field("pathMinX", &PlayerMovementController::pathMinX).Position();
        t.Field("pathMaxX", &PlayerMovementController::pathMaxX).Position();
        t.Field("invertMovement", &PlayerMovementController::invertMovement);
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnFirstRun() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrameStep() override;

private:
    Ref<AInputManager> _inputManager;
    Ref<Rigidbody> _rigidbody;
    float _initialMovementSpeed = 0.0f;
};
