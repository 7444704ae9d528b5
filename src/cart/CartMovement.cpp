/*
 * Drives a cart along its track from its crew's input. Each frame step turns the joystick, or the
 * roll-back's made-up pull, into a speed, moves the PathFollower by it within the track's limits
 * and lets the CartRailSetter check the new place. Events change the state in between: entering
 * and leaving decide whether input counts, an empty cart starts the roll-back, and the blue team's
 * progress can raise a computer cart's speed until a reset. During a phase transition the frame
 * step does nothing.
 */
#include "cart/CartMovement.h"

#include <cmath>

#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "game/Team.h"
#include "input/InputManager.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;
using PeopleState = CartAttachedPeopleController::CartPeopleState;

// --- lifecycle

void CartMovement::OnCreated() {
    SceneObject& self = sceneObject();
    _cart = self.GetComponent<Cart>();
    _cartAttachedPeopleController = self.GetComponent<CartAttachedPeopleController>();
    _cartRailSetter = self.GetComponent<CartRailSetter>();
    _pathFollower = self.GetComponent<PathFollower>();
    if (const Team* team = Team::Of(*this))
        _splineCoupleHandler = team->track();
}

void CartMovement::OnEnabled() {
    InputManager::OnJoystickMove.Subscribe(
        Handler<Vec2>(this, &CartMovement::InputManager_OnJoystickMove));
    SubscribeCartEvents();
}

void CartMovement::OnDisabled() {
    InputManager::OnJoystickMove.Unsubscribe(
        Handler<Vec2>(this, &CartMovement::InputManager_OnJoystickMove));
    UnsubscribeCartEvents();
}

void CartMovement::SubscribeCartEvents() {
    EventManager::Get<CartExited>()->AddListener(
        Handler<TeamColor, bool>(this, &CartMovement::SetPlayerInCartFalse));
    EventManager::Get<CartEntered>()->AddListener(
        Handler<TeamColor>(this, &CartMovement::SetPlayerInCartTrueWithDelay));
    EventManager::Get<CartEmpty>()->AddListener(
        Handler<TeamColor>(this, &CartMovement::StartBackwardsMovement));
    EventManager::Get<BlueTeamTransitioned>()->AddListener(
        Handler<int>(this, &CartMovement::ToCatchUpSpeed));
    EventManager::Get<ResetSpeedForTeam>()->AddListener(
        Handler<TeamColor>(this, &CartMovement::ToDefaultSpeed));
}

// Must mirror SubscribeCartEvents entry for entry: a listener left behind would keep a disabled
// cart reacting to events.
void CartMovement::UnsubscribeCartEvents() {
    EventManager::Get<CartExited>()->RemoveListener(
        Handler<TeamColor, bool>(this, &CartMovement::SetPlayerInCartFalse));
    EventManager::Get<CartEntered>()->RemoveListener(
        Handler<TeamColor>(this, &CartMovement::SetPlayerInCartTrueWithDelay));
    EventManager::Get<CartEmpty>()->RemoveListener(
        Handler<TeamColor>(this, &CartMovement::StartBackwardsMovement));
    EventManager::Get<BlueTeamTransitioned>()->RemoveListener(
        Handler<int>(this, &CartMovement::ToCatchUpSpeed));
    EventManager::Get<ResetSpeedForTeam>()->RemoveListener(
        Handler<TeamColor>(this, &CartMovement::ToDefaultSpeed));
}

void CartMovement::OnFirstRun() {
    _maxCartSpeed = GameDataManager::Tuning().MaxCartSpeed();
    _cartAccelerationSpeed = GameDataManager::Tuning().CartAccelerationSpeed();
    _maxCartSpeedHalved = _maxCartSpeed * 0.5f;
    _cartAccelerationSpeedHalved = _cartAccelerationSpeed * 0.5f;
    // Copied before ToCatchUpSpeed can multiply the working values, because ToDefaultSpeed
    // restores from these.
    _initialMaxCartSpeed = _maxCartSpeed;
    _initialMaxCartSpeedHalved = _maxCartSpeedHalved;
    _initialCartAccelerationSpeed = _cartAccelerationSpeed;
    _initialCartAccelerationSpeedHalved = _cartAccelerationSpeedHalved;
    if (PathFollower* follower = _pathFollower.get()) {
        initialSplineFollowSpeed = follower->followSpeed;
        _lastFrameCartPercentage = follower->percent();
    }
}

// --- the frame

void CartMovement::OnFrameStep() {
    if (_onPhaseTransition)
        return;
    // The roll-back is fed in as a full backward pull, so it goes through the same acceleration,
    // cap and track limits as a push by hand.
    if (_movingBackwards) {
        _currentJoystickDeltaPos = Vec2(0.0f, -1.0f);
        _inputGivenThisFrame = true;
    }
    DetermineNewSpeed();
    MoveOnTrack();
    _inputGivenThisFrame = false;
    if (PathFollower* follower = _pathFollower.get())
        _lastFrameCartPercentage = follower->percent();
}

void CartMovement::DetermineNewSpeed() {
    if (!_inputGivenThisFrame) {
        _currentJoystickDeltaPos = Vec2(0.0f, 0.0f);
        ApplyRealisticGravityDeceleration();
    }
    const CartAttachedPeopleController* crew = _cartAttachedPeopleController.get();
    const bool fullSpeed = crew && crew->cartPeopleState == PeopleState::BothAttachedAndPushing;
    float acceleration = fullSpeed ? _cartAccelerationSpeed : _cartAccelerationSpeedHalved;
    const float cap = fullSpeed ? _maxCartSpeed : _maxCartSpeedHalved;
    if (fullSpeed && _movingBackwards)
        acceleration *= GameDataManager::Tuning().CartAutoMoveBackSpeedMultiplier();
    // A pull between the two thresholds still counts as input, so the cart neither gains speed nor
    // is slowed. With a threshold of 0.2, a y of 0.1 lets it roll on at its present speed, while
    // no input at all slows it.
    const float threshold = GameDataManager::Tuning().CartPushJoystickPercentage();
    const float y = _currentJoystickDeltaPos.y;
    const float dt = Time::deltaTime();
    if (y > threshold)
        _currentSpeed += acceleration * dt;
    if (y < -threshold)
        _currentSpeed -= acceleration * dt;
    // The cap works at once. A cart at 10 with both riders drops to 5 in the first step after the
    // foot boy starts a throw, when the halved cap applies.
    if (_currentSpeed > cap)
        _currentSpeed = cap;
    if (_currentSpeed < -cap)
        _currentSpeed = -cap;
    // Only the player's cart: the tutorial's push finger waits for the player, and computer
    // carts move from the first seconds of a race.
    if ((_currentSpeed > cap / 3.0f || _currentSpeed < -cap / 3.0f) && IsPlayerTeam(teamColor()))
        EventManager::Get<BlueCartStartedMovingForward>()->Execute();
    if (_isPlayerInCart && crew != nullptr) {
        // A cap of 0 (no speed in the tuning) stands the crew still instead of dividing by 0.
        const float share = cap > 0.0f ? std::fabs(_currentSpeed / cap) : 0.0f;
        // The share is of the cap now in force, not of the top speed: one rider at a speed of 4
        // under a cap of 5 animates at 0.8, and rolling back at -4 gives the same.
        _cartAttachedPeopleController->SetAnimationsSpeed(share);
    }
}

// Stops at exactly 0 from either side. A speed of 0.1 with a slow-down of 0.3 becomes 0; without
// the clamps it would turn into -0.2 and the cart would jitter around rest.
void CartMovement::ApplyRealisticGravityDeceleration() {
    const float slowDown = GameDataManager::Tuning().CartDecelerationSpeed() * Time::deltaTime();
    if (_currentSpeed > 0.0f)
        _currentSpeed = std::fmax(0.0f, _currentSpeed - slowDown);
    else if (_currentSpeed < 0.0f)
        _currentSpeed = std::fmin(0.0f, _currentSpeed + slowDown);
}

void CartMovement::MoveOnTrack() {
    PathFollower* follower = _pathFollower.get();
    SplineCoupleHandler* track = _splineCoupleHandler.get();
    if (follower == nullptr || track == nullptr)
        return;
    const float multiplier = GameDataManager::Tuning().CartMovementSpeedMultiplier();
    // The position is a share of the path, hence the division by its length: speed 5 on a length
    // of 100, with multiplier 1 and a frame of 0.02 s, adds 0.001, and on a length of 200 half
    // that.
    double p = follower->percent();
    // The track handler never reports a length below 1, so this divides by a real length.
    p += static_cast<double>(_currentSpeed / track->GetCurrentSplineLength() * multiplier *
                             Time::deltaTime());
    const double highest = static_cast<double>(track->GetMaxPercentageOfSpline());
    const double lowest = static_cast<double>(track->minPercentageForCart);
    if (p > highest)
        p = highest;
    if (p < lowest)
        p = lowest;
    // Held at a limit, the cart has not moved since the last step, so its speed is dropped.
    // Otherwise speed would build up against the end, and a pull the other way would first have to
    // use it up.
    if (static_cast<float>(p - _lastFrameCartPercentage) == 0.0f)
        _currentSpeed = 0.0f;
    follower->SetPercent(p);
    const float threshold = GameDataManager::Tuning().CartPushJoystickPercentage();
    // Standing at the low end is not enough; the stick must also be pulled back past the
    // threshold, so a crew that has just boarded there is not put out again.
    if (p <= lowest && _currentJoystickDeltaPos.y < -threshold)
        ThrowExitCartEvent(teamColor());
    if (CartRailSetter* setter = _cartRailSetter.get())
        setter->CheckAndSetRail(p);
}

// --- crew on and off

void CartMovement::InputManager_OnJoystickMove(Vec2 deltaPos) {
    if (!_isPlayerInCart || _movingBackwards)
        return;
    _currentJoystickDeltaPos = deltaPos;
    _inputGivenThisFrame = true;
}

void CartMovement::SetPlayerInCartTrueWithDelay(TeamColor team) {
    if (team != teamColor())
        return;
    // Waits for the same EnterCartDuration as the crew's landing, so that input does not count
    // while the miner is still in its jump. The Ref covers a cart that is gone by then.
    Tween::DelayedCall(GameDataManager::Tuning().EnterCartDuration(),
                       [self = Ref<CartMovement>(this)] {
                           if (CartMovement* movement = self.get())
                               movement->SetMinerAboard();
                       })
        .SetTarget(*this);
}

void CartMovement::SetMinerAboard() {
    _isPlayerInCart = true;
}

void CartMovement::SetPlayerInCartFalse(TeamColor team, bool) {
    if (team == teamColor())
        _isPlayerInCart = false;
}

void CartMovement::ThrowExitCartEvent(TeamColor team) {
    if (IsPlayerTeam(team))
        EventManager::Get<CartExited>()->Execute(team, true);
    else
        EventManager::Get<AILeaveCart>()->Execute(team);
}

void CartMovement::ExitCart(bool isRightSide) {
    const TeamColor team = teamColor();
    if (IsPlayerTeam(team))
        EventManager::Get<CartExited>()->Execute(team, isRightSide);
    else
        EventManager::Get<AILeaveCart>()->Execute(team);
    // A computer cart raises AILeaveCart, to which this class does not listen, so the flag has to
    // be cleared here and not left to SetPlayerInCartFalse.
    _isPlayerInCart = false;
}

// --- roll-back

void CartMovement::StartBackwardsMovement(TeamColor team) {
    // Team and phase transition are tested when the second is over, not when the event arrives, so
    // a transition begun in between calls the roll-back off.
    Tween::DelayedCall(1.0f,
                       [self = Ref<CartMovement>(this), team] {
                           CartMovement* movement = self.get();
                           if (movement == nullptr || movement->_onPhaseTransition ||
                               team != movement->teamColor())
                               return;
                           if (CartAttachedPeopleController* crew =
                                   movement->_cartAttachedPeopleController.get())
                               crew->JustPush();
                           movement->_movingBackwards = !movement->_movingBackwards;
                           movement->StartRoutine(
                               movement->WaitAndDoBackwardsMovementEndActions(team));
                       })
        .SetTarget(*this);
}

Routine CartMovement::WaitAndDoBackwardsMovementEndActions(TeamColor team) {
    // The test is strictly below the mark, and MoveOnTrack holds the cart at minPercentageForCart,
    // so that limit has to lie below kRollBackEndPercentage for the wait to end. Without a
    // follower it ends at once.
    co_await WaitUntil([this] {
        const PathFollower* follower = _pathFollower.get();
        return follower == nullptr ||
               follower->percent() < static_cast<double>(SplineCoupleHandler::kRollBackEndPercentage);
    });
    ThrowExitCartEvent(team);
    _movingBackwards = !_movingBackwards;
}

// --- speed values

void CartMovement::ToCatchUpSpeed(int blueTeamPhase) {
    const SplineCoupleHandler* track = _splineCoupleHandler.get();
    if (IsPlayerTeam(teamColor()) || track == nullptr ||
        track->GetCurrentPhaseNo() >= blueTeamPhase)
        return;
    const float factor = GameDataManager::Tuning().AICatchUpSpeedMultiplier();
    // The halves are scaled too, so one rider still gets half. With a factor of 1.2 a cap of 10
    // becomes 12 and its half 6; a further call multiplies these again, giving 14.4, until
    // ToDefaultSpeed.
    _maxCartSpeed *= factor;
    _maxCartSpeedHalved *= factor;
    _cartAccelerationSpeed *= factor;
    _cartAccelerationSpeedHalved *= factor;
}

void CartMovement::ToDefaultSpeed(TeamColor team) {
    if (team != teamColor())
        return;
    _maxCartSpeed = _initialMaxCartSpeed;
    _maxCartSpeedHalved = _initialMaxCartSpeedHalved;
    _cartAccelerationSpeed = _initialCartAccelerationSpeed;
    _cartAccelerationSpeedHalved = _initialCartAccelerationSpeedHalved;
}

void CartMovement::SetSplineFollowSpeed(float multiplier, float secondsNeededForCompleteEffectiveness) {
    if (_splineSpeedMultiplyingTween.IsActive())
        _splineSpeedMultiplyingTween.Kill();
    Ref<PathFollower> follower = _pathFollower;
    if (!follower)
        return;
    // The goal is taken from the initial speed, not the present one, so multipliers do not pile
    // up: from 4, a multiplier of 1.5 leads to 6, and a later 1 leads back to 4.
    _splineSpeedMultiplyingTween =
        Tween::To([follower] { return follower ? follower->followSpeed : 0.0f; },
                  [follower](float speed) {
                      if (PathFollower* f = follower.get())
                          f->followSpeed = speed;
                  },
                  initialSplineFollowSpeed * multiplier, secondsNeededForCompleteEffectiveness)
            .SetEase(Ease::Linear)
            .SetTarget(*this);
}

// --- lookups

SplineCoupleHandler* CartMovement::splineCoupleHandler() const {
    return _splineCoupleHandler.get();
}

TeamColor CartMovement::teamColor() const {
    if (const Cart* cart = _cart.get())
        return cart->teamColor;
    // None matches no event sent for a real team, so a movement without its Cart ignores those.
    return TeamColor::None;
}

void CartMovement::CheckContent(FieldContext& context) const {
    SceneObject& self = sceneObject();
    if (self.GetComponent<Cart>() == nullptr || self.GetComponent<CartAttachedPeopleController>() == nullptr ||
        self.GetComponent<CartRailSetter>() == nullptr) {
        context.Error("a cart movement needs Cart, CartAttachedPeopleController and CartRailSetter "
                      "on its object");
    }
    const PathFollower* follower = self.GetComponent<PathFollower>();
    const SplinePath* path = follower ? follower->spline.get() : nullptr;
    if (path == nullptr || path->sceneObject().GetComponentInParent<SplineCoupleHandler>() == nullptr)
        context.Error("the cart's PathFollower must run on a path of a track (a path below a "
                      "SplineCoupleHandler)");
}
