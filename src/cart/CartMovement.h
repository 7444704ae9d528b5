#pragma once
// Moves a cart along the current phase of its track with a one-dimensional speed model (the
// update-method pattern): the joystick's forward axis pushes the speed up or down, the crew state
// picks full or halved acceleration and top speed, and without input the cart coasts to a stop.
// The cart is held between the start of the phase and a few portions behind the end of the laid
// track; every frame it hands its percent to the rail setter.
//
// It also rolls the cart back to the start of the phase and sends the crew out when the pile runs
// dry, raises the caps of computer carts a phase behind the player's, and tweens the follower's
// own speed for the stretches where the follower moves the cart by itself (phase transitions).
//
// The player's cart carries this class; computer carts carry CartMovementAI, which overrides the
// frame, first-run and enable steps and pushes instead of reading the joystick.

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/PathFollower.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"
#include "platform/Tween.h"

class Cart;
class CartAttachedPeopleController;
class CartRailSetter;
class SplineCoupleHandler;
class SplineTransitionsHandler;

class CartMovement : public Component {
    TL_COMPONENT(CartMovement)

    // --- run-time, read by others
    // The follower's follow speed when first run: the base of the automatic-speed tween.
    float initialSplineFollowSpeed = 0.0f;

    // --- event handlers and calls from other parts of the cart
    // Input manager's joystick callback (player's cart only); `deltaPos` is the joystick's
    // direction, not a movement.
    void InputManager_OnJoystickMove(Vec2 deltaPos);
    // CartEntered: the team's miner counts as aboard EnterCartDuration seconds later.
    void SetPlayerInCartTrueWithDelay(TeamColor team);
    // CartExited: the team's miner is off at once.
    void SetPlayerInCartFalse(TeamColor team, bool isRightSide);
    // CartEmpty (any team; filtered when the delay fires): roll back to the start of the phase.
    void StartBackwardsMovement(TeamColor team);
    // BlueTeamTransitioned: a computer cart a phase behind speeds up.
    void ToCatchUpSpeed(int blueTeamPhase);
    // ResetSpeedForTeam: the four speed values back to their initial copies.
    void ToDefaultSpeed(TeamColor team);
    // Phase switcher: sends the crew out.
    void ExitCart(bool isRightSide);
    // Speed alteration triggers: tweens the follower's own speed to initial x multiplier.
    void SetSplineFollowSpeed(float multiplier, float secondsNeededForCompleteEffectiveness);

    // --- phase switcher: while on a transition the frame step does nothing (the follower moves
    // the cart by itself)
    void SetOnPhaseTransition(bool on) { _onPhaseTransition = on; }

    // --- state
    float currentSpeed() const { return _currentSpeed; }
    // The team's miner rides (on every cart: a computer cart's too).
    bool isMinerAboard() const { return _isPlayerInCart; }
    bool movingBackwards() const { return _movingBackwards; }
    bool onPhaseTransition() const { return _onPhaseTransition; }
    // The current speed values (caps and accelerations, full and halved).
    float maxCartSpeed() const { return _maxCartSpeed; }
    float maxCartSpeedHalved() const { return _maxCartSpeedHalved; }
    float cartAccelerationSpeed() const { return _cartAccelerationSpeed; }
    float cartAccelerationSpeedHalved() const { return _cartAccelerationSpeedHalved; }
    // The team's track (the handler of the paths the follower runs on); others read it from
    // here.
    SplineCoupleHandler* splineCoupleHandler() const;
    PathFollower* pathFollower() const { return _pathFollower.get(); }
    TeamColor teamColor() const;

    TL_FIELDS(CartMovement, t) { (void)t; }
    // Needs a Cart, its crew, a rail setter and a PathFollower on a track handler's path.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnFrameStep() override;
    void OnDisabled() override;

    // Event subscriptions both variants share (all but the joystick).
    void SubscribeCartEvents();
    void UnsubscribeCartEvents();

    // --- steps of the frame
    void DetermineNewSpeed();
    // Coasting without input: a constant slow-down towards 0 either way (no gravity is
    // involved, whatever the name says).
    void ApplyRealisticGravityDeceleration();
    void MoveOnTrack();
    void ThrowExitCartEvent(TeamColor team);
    Routine WaitAndDoBackwardsMovementEndActions(TeamColor team);

    float _currentSpeed = 0.0f;
    Vec2 _currentJoystickDeltaPos;
    bool _inputGivenThisFrame = false;
    // The team's miner is aboard, on the player's cart and a computer cart alike: it becomes
    // true EnterCartDuration after the team's CartEntered, which only a miner raises.
    bool _isPlayerInCart = false;
    float _maxCartSpeed = 0.0f;
    float _maxCartSpeedHalved = 0.0f;
    float _cartAccelerationSpeed = 0.0f;
    float _cartAccelerationSpeedHalved = 0.0f;
    float _initialMaxCartSpeed = 0.0f;
    float _initialMaxCartSpeedHalved = 0.0f;
    float _initialCartAccelerationSpeed = 0.0f;
    float _initialCartAccelerationSpeedHalved = 0.0f;
    double _lastFrameCartPercentage = 0.0;
    // Owned by the phase switcher: while set the frame step does nothing.
    bool _onPhaseTransition = false;
    bool _movingBackwards = false;
    Tween _splineSpeedMultiplyingTween;
    Ref<SplineCoupleHandler> _splineCoupleHandler;
    Ref<Cart> _cart;
    Ref<CartAttachedPeopleController> _cartAttachedPeopleController;
    Ref<CartRailSetter> _cartRailSetter;
    Ref<PathFollower> _pathFollower;

private:
    friend class SplineTransitionsHandler;
    void SetMinerAboard();
};
