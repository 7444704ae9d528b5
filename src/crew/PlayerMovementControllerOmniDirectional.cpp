/*
 * Turns joystick readings into steps on the ground and ends the level when nothing is left below
 * the character. A reading is stored, switches the animation and moves the character within one
 * call; the late frame step then treats a frame without a reading as a released stick. The cart
 * and stop events switch takingInput, which gates the readings. _gameStopped is set once and not
 * cleared here, so that a fall after the end is not counted as another failure.
 */
#include "crew/PlayerMovementControllerOmniDirectional.h"

#include "camera/ChangeCameraSettings.h"
#include "crew/AnimationsHandler.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "input/InputManager.h"
#include "platform/CharacterController.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;
using Self = PlayerMovementControllerOmniDirectional;

namespace {
// Compared with a squared length, so readings shorter than 1e-5 count as none, and Move does not
// normalise a vector of almost no length.
constexpr float kZero = 1e-10f;
// The shove that tips the character over the edge, in the continuous-force mode.
constexpr float kTipOverForce = 50.0f;
constexpr float kLevelFailedDelay = 1.0f;
}  // namespace

void Self::OnCreated() {
    _rigidbody = GetComponent<Rigidbody>();
}

void Self::OnFirstRun() {
    _railGatherer = GetComponent<RailGatherer>();
    _characterController = GetComponent<CharacterController>();
    _animationsHandler = GetComponentInChildren<AnimationsHandler>();
}

void Self::OnEnabled() {
    InputManager::OnJoystickMove.Subscribe(Handler<Vec2>(this, &Self::InputManager_OnJoystickMove));
    EventManager::Get<CartExited>()->AddListener(
        Handler<TeamColor, bool>(this, &Self::EnableInputWithDelay));
    EventManager::Get<CartEntered>()->AddListener(
        Handler<TeamColor>(this, static_cast<void (Self::*)(TeamColor)>(&Self::DisableInput)));
    EventManager::Get<StopGame>()->AddListener(Handler<>(this, &Self::GameStopped));
}

void Self::OnDisabled() {
    InputManager::OnJoystickMove.Unsubscribe(
        Handler<Vec2>(this, &Self::InputManager_OnJoystickMove));
    EventManager::Get<CartExited>()->RemoveListener(
        Handler<TeamColor, bool>(this, &Self::EnableInputWithDelay));
    EventManager::Get<CartEntered>()->RemoveListener(
        Handler<TeamColor>(this, static_cast<void (Self::*)(TeamColor)>(&Self::DisableInput)));
    EventManager::Get<StopGame>()->RemoveListener(Handler<>(this, &Self::GameStopped));
}

TeamColor Self::TeamOf() const {
    if (const RailGatherer* gatherer = _railGatherer.get())
        return gatherer->teamColor;
    return kPlayerTeam;
}

bool Self::InCart() const {
    if (const RailGatherer* gatherer = _railGatherer.get())
        return gatherer->inCart();
    return false;
}

// --- input and movement

void Self::InputManager_OnJoystickMove(Vec2 deltaPos) {
    if (!takingInput)
        return;
    _lastTakenInputVector = Vec3(deltaPos.x, 0.0f, deltaPos.y);
    _inputTakenThisFrame = true;
    // A zero reading gets this far too: it switches to idle here, while Move returns without a
    // step.
    CheckForAnimationChange();
    Move();
}

void Self::Move() {
    if (_lastTakenInputVector.sqrMagnitude() < kZero)
        return;
    // Only the direction of the stick counts: (0.3, 0, 0.4) and (0.6, 0, 0.8) both walk at the
    // full moveSpeed.
    const Vec3 d = _lastTakenInputVector.normalized();
    const SceneObject* follower = playerFollower.get();
    const Vec3 angles = follower != nullptr ? follower->eulerAngles() : Vec3::zero();
    const Vec3 direction = RotatePointAroundPivot(d, Vec3::zero(), angles);
    SceneObject& self = sceneObject();
    self.SetForward(direction);
    if (CharacterController* controller = _characterController.get())
        controller->SimpleMove(direction * moveSpeed);
}

// _isMoving remembers the last state, so a trigger fires on a change only. From rest, the readings
// 0.5, 0.7, 0, 0 fire run, nothing, idle, nothing.
void Self::CheckForAnimationChange() {
    const bool zero = _lastTakenInputVector.sqrMagnitude() < kZero;
    AnimationsHandler* animations = _animationsHandler.get();
    if (zero && _isMoving) {
        _isMoving = false;
        if (animations != nullptr)
            animations->ToIdle();
    } else if (!zero && !_isMoving) {
        _isMoving = true;
        if (animations != nullptr)
            animations->ToRun();
    }
}

Vec3 Self::RotatePointAroundPivot(Vec3 point, Vec3 pivot, Vec3 angles) {
    return pivot + Quat::Euler(angles) * (point - pivot);
}

// The cast has no length limit, so ground at any depth below counts and a character in mid-air
// over the track is still on it. Only the number of hits matters, hence a buffer of one. Triggers
// are ignored, or a trigger volume below could pass for ground.
bool Self::IsOnGround() {
    const Vec3 origin = sceneObject().position() + Vec3(0.0f, 2.0f, 0.0f);
    return Physics::SphereCastNonAlloc(origin, sphereCastRadius, Vec3::down(),
                                       _groundCheckRaycastHit, 1, Physics::kInfinity, castLayerMask,
                                       QueryTriggerInteraction::Ignore) > 0;
}

void Self::OnLateFrameStep() {
    const bool inCart = InCart();
    // The vector is zeroed first so that CheckForAnimationChange sees a stop. Riders are left out,
    // so idle does not replace the animation they play in the cart.
    if (!_inputTakenThisFrame && _isMoving && !inCart) {
        _lastTakenInputVector = Vec3::zero();
        CheckForAnimationChange();
        _isMoving = false;
    }
    // Once the level has ended (a win sends the character to the podium), leaving the ground
    // must not end it a second time as a failure.
    if (!inCart && !_gameStopped && !IsOnGround())
        FellOffTheLevel();
    _inputTakenThisFrame = false;
}

void Self::FellOffTheLevel() {
    if (AnimationsHandler* animations = _animationsHandler.get())
        animations->ToFallDown();
    // Switched off before the events go out, so that no later frame step finds the ground missing
    // and fails the level again.
    SetEnabled(false);
    EventManager::Get<StopGame>()->Execute();
    // Tied to the object, not to this (disabled) component, so that it still runs.
    Tween::DelayedCall(kLevelFailedDelay, [] {
        if (ChangeCameraSettings* camera = ChangeCameraSettings::Instance.get())
            camera->EraseTargets();
        EventManager::Get<LevelFailed>()->Execute();
    }).SetTarget(sceneObject());
    if (Rigidbody* body = _rigidbody.get()) {
        // A kinematic body ignores forces and gravity, so it must be switched over before the
        // shove.
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->AddForce(sceneObject().forward() * kTipOverForce, ForceMode::Force);
    }
}

// --- the event-driven switches

void Self::EnableInputWithDelay(TeamColor color, bool) {
    if (color != TeamOf())
        return;
    const float delay = GameDataManager::Tuning().EnterCartDuration();
    if (_enableInputCall.IsActive())
        _enableInputCall.Kill();
    _enableInputCall =
        Tween::DelayedCall(delay, [this] { takingInput = true; }).SetTarget(sceneObject());
}

void Self::DisableInput(TeamColor color) {
    if (color != TeamOf())
        return;
    DisableInput();
}

// Clears _isMoving without firing idle, which leaves a jump into the cart playing. The first
// reading accepted afterwards fires run again.
void Self::DisableInput() {
    takingInput = false;
    _isMoving = false;
}

void Self::GameStopped() {
    DisableInput();
    _gameStopped = true;
}

// Checked up front because a missing part goes unnoticed at run time: without a controller, for
// instance, Move turns the character but takes no step.
void Self::CheckContent(FieldContext& context) const {
    const SceneObject& self = sceneObject();
    if (self.GetComponent<CharacterController>() == nullptr)
        context.Error("the player's character needs a CharacterController on its object");
    if (self.GetComponent<Rigidbody>() == nullptr)
        context.Error("the player's character needs a Rigidbody to tip over the edge");
    if (self.GetComponentInChildren<AnimationsHandler>() == nullptr)
        context.Error("the player's character needs an AnimationsHandler");
    if (!playerFollower) {
        FieldContext::Scope scope(context, "playerFollower");
        context.Error("the joystick needs the camera-aligned object that turns it onto the ground");
    }
}
