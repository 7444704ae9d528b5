#pragma once
// A constant forward mover: while canMove it moves at its speed along the world forward axis, its
// own facing (moveToTransformForward) or its parent's forward axis (localMove). A slow-down
// (SlowTheGameDown) runs it at gameSlowDownMultiplier of its speed for the seconds it adds up;
// holding left Shift runs it at four times its speed, a test speed-up.
//
// Unless notAffectedByShift, the game's events switch it: StartGame and StartForwardMovement set
// canMove, PauseGame and StopForwardMovement clear it. With notAffectedByShift it ignores the
// Shift key and every event; only the scene, GameStarted or ToggleCanMove start it.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class MoveForward : public Component {
    TL_COMPONENT(MoveForward)

    // --- designer settings
    // Current speed, units per second; its value when created is the base speed.
    float moveSpeed = 0.0f;
    float gameSlowDownMultiplier = 0.8f;
    bool canMove = false;
    bool notAffectedByShift = false;
    bool localMove = false;
    bool moveToTransformForward = false;

    // --- state
    float initialSpeed = 0.0f;
    float gameSlowDownDurationLeft = 0.0f;

    // --- control
    void GameStarted() { canMove = true; }
    void GameStopped() { canMove = false; }
    void ToggleCanMove() { canMove = !canMove; }
    void SlowGameDown(float slowDownDurationToAdd);
    // Sets both the current and the base speed.
    void SetSpeed(float speed);

    TL_FIELDS(MoveForward, t) {
        t.Field("moveSpeed", &MoveForward::moveSpeed).Speed();
        t.Field("gameSlowDownMultiplier", &MoveForward::gameSlowDownMultiplier).Ratio();
        t.Field("canMove", &MoveForward::canMove);
        t.Field("notAffectedByShift", &MoveForward::notAffectedByShift);
        t.Field("localMove", &MoveForward::localMove);
        t.Field("moveToTransformForward", &MoveForward::moveToTransformForward);
    }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrameStep() override;

private:
    // The events it listens to while enabled, when it listens at all.
    bool _subscribed = false;
};
