#pragma once
// The player's walking: each joystick reading becomes a direction on the ground relative to a
// camera-aligned reference object (`playerFollower`), the character turns to face it and walks at
// a constant speed through its character controller. Idle and run follow the readings (edge-
// triggered); input is taken away in the cart and when the game stops, and given back
// EnterCartDuration after the own team's cart exit. Walking off the ground fails the level:
// StopGame at once, the camera lets go and LevelFailed 1 s later.
//
// Content check: the character needs a CharacterController, a Rigidbody, an AnimationsHandler
// and its playerFollower, and a ground probe of positive radius.

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/LayerMask.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class AnimationsHandler;
class CharacterController;
class RailGatherer;

class PlayerMovementControllerOmniDirectional : public Component {
    TL_COMPONENT(PlayerMovementControllerOmniDirectional)

    // --- designer-set
    // Its world rotation turns the joystick's up onto the ground (turned by SetCameraDegrees).
    Ref<SceneObject> playerFollower;
    float moveSpeed = 5.0f;
    // The ground probe: a sphere cast straight down from 2 above the feet.
    float sphereCastRadius = 0.3f;
    LayerMask castLayerMask = LayerMask::kEverything;
    bool takingInput = true;

    // --- input and movement
    void InputManager_OnJoystickMove(Vec2 deltaPos);
    // One step from the last reading: face it and walk at moveSpeed.
    void Move();
    // Idle when the readings became zero, run when they became non-zero.
    void CheckForAnimationChange();
    bool IsOnGround();
    static Vec3 RotatePointAroundPivot(Vec3 point, Vec3 pivot, Vec3 angles);

    // --- the event-driven switches
    // Own team's CartExited: readings count again EnterCartDuration seconds later.
    void EnableInputWithDelay(TeamColor color, bool isRightSide);
    // Own team's CartEntered.
    void DisableInput(TeamColor color);
    void DisableInput();
    // StopGame: input off for good, and the level, ended, is not failed again by a fall.
    void GameStopped();
    void EnableInput() { takingInput = true; }
    // Getting up after a fall: the joystick back, unless the game has stopped meanwhile.
    void EnableInputAfterFall() {
        if (!_gameStopped)
            takingInput = true;
    }

    bool isMoving() const { return _isMoving; }
    // A fall stops the walk where it is (the gatherer's FallDown).
    void StopMoving() { _isMoving = false; }
    Vec3 lastTakenInputVector() const { return _lastTakenInputVector; }

    TL_FIELDS(PlayerMovementControllerOmniDirectional, t) {
        t.Field("playerFollower", &PlayerMovementControllerOmniDirectional::playerFollower);
        t.Field("moveSpeed", &PlayerMovementControllerOmniDirectional::moveSpeed).Min(0).Speed();
        t.Field("sphereCastRadius", &PlayerMovementControllerOmniDirectional::sphereCastRadius)
            .Above(0)
            .Size();
        t.Field("castLayerMask", &PlayerMovementControllerOmniDirectional::castLayerMask);
        t.Field("takingInput", &PlayerMovementControllerOmniDirectional::takingInput);
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnLateFrameStep() override;
    void OnDisabled() override;

private:
    TeamColor TeamOf() const;
    bool InCart() const;
    void FellOffTheLevel();

    Ref<CharacterController> _characterController;
    Ref<AnimationsHandler> _animationsHandler;
    Ref<RailGatherer> _railGatherer;
    Vec3 _lastTakenInputVector;
    bool _inputTakenThisFrame = false;
    bool _isMoving = false;
    bool _gameStopped = false;
    RaycastHit _groundCheckRaycastHit[1];
    Ref<Rigidbody> _rigidbody;
    Tween _enableInputCall;
};
