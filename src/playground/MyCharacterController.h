#pragma once
// A sideways drag controller for a character running along a road (its parent carries it
// forward): each pointer move of the input manager shifts its local x by the drag (within
// ±trackOffsetLimit) and leans it towards the drag by up to rotationOffsetLimit degrees. A pointer
// that rests for rotationResetSmoothnessDelay seconds, or is released, straightens it again.
// StopUserInput freezes it; StartUserInput gives it back its configured switches.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class MyCharacterController : public Component {
    TL_COMPONENT(MyCharacterController)

    // --- designer settings
    // Sideways distance per pixel of pointer movement per frame, times the frame time.
    float dragSensitivity = 0.22f;
    // Share (0..1) of the way to the new sideways position taken per move.
    float lerpSpeed = 1.0f;
    float trackOffsetLimit = 2.0f;
    // Lean towards the drag.
    bool rotation = false;
    // Move sideways with the drag.
    bool position = false;
    // Degrees of lean per pixel of sideways pointer movement, and the largest lean either way.
    float rotationSensitivity = 4.5f;
    float rotationOffsetLimit = 1.5f;
    // Seconds of the turn back to straight.
    float rotationResetDuration = 0.25f;
    // Seconds of a resting pointer before the turn back starts; counts down while resting.
    float rotationResetSmoothnessDelay = 0.5f;
    // Mirror the pointer movement.
    bool invertControls = false;

    // --- taken when created
    float initialRotationResetSmoothnessDelay = 0.0f;
    bool initialRotationBool = false;
    bool initialPositionBool = false;

    // --- control
    // rotation and position back to their configured values.
    void EnableInput();
    // rotation and position off.
    void DisableInput();
    void FollowRoad(Vec2 offset);
    void RotateTowardsMoveDirection(float offset);
    // The input manager's pointer move.
    void OnPointerMove(Vec3 delta, Vec3 pointerPosition);

    TL_FIELDS(MyCharacterController, t) {
        t.Field("dragSensitivity", &MyCharacterController::dragSensitivity).Ratio();
        t.Field("lerpSpeed", &MyCharacterController::lerpSpeed).Speed();
        t.Field("trackOffsetLimit", &MyCharacterController::trackOffsetLimit).Min(0).Size();
        t.Field("rotation", &MyCharacterController::rotation);
        t.Field("position", &MyCharacterController::position);
        t.Field("rotationSensitivity", &MyCharacterController::rotationSensitivity).Ratio();
        t.Field("rotationOffsetLimit", &MyCharacterController::rotationOffsetLimit).Min(0).Size();
        t.Field("rotationResetDuration", &MyCharacterController::rotationResetDuration)
            .Min(0)
            .Duration();
        t.Field("rotationResetSmoothnessDelay",
                &MyCharacterController::rotationResetSmoothnessDelay)
            .Min(0)
            .Duration();
        t.Field("invertControls", &MyCharacterController::invertControls);
    }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrameStep() override;

private:
    // Turns the local rotation to a yaw over `duration`, unless a turn there is already running.
    void TurnTo(float yaw, float duration);

    Vec3 _initialPos;
    Vec3 _initialRot;
    Tween _rotationTween;
    float _turnYaw = 0.0f;
};
