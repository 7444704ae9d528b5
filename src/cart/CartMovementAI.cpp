#include "cart/CartMovementAI.h"

void CartMovementAI::OnEnabled() {
    // No joystick: the push is the component's own.
    SubscribeCartEvents();
    // The watch stops with the component; enabled again, it starts afresh.
    if (_firstRunDone)
        StartRoutine(PeriodicallyCheckIfTheCartIsStandingStillForALongTime());
}

void CartMovementAI::OnDisabled() {
    UnsubscribeCartEvents();
}

void CartMovementAI::OnFirstRun() {
    CartMovement::OnFirstRun();
    _firstRunDone = true;
    StartRoutine(PeriodicallyCheckIfTheCartIsStandingStillForALongTime());
}

void CartMovementAI::OnFrameStep() {
    if (_isPlayerInCart) {
        _currentJoystickDeltaPos = Vec2(0.0f, _movingBackwards ? -1.0f : 1.0f);
        _inputGivenThisFrame = true;
    }
    CartMovement::OnFrameStep();
}

Routine CartMovementAI::PeriodicallyCheckIfTheCartIsStandingStillForALongTime() {
    const float period = standingStillCheckTimer;
    for (;;) {
        _lastPosition = sceneObject().position();
        // Only a cart crewed over the whole period has stood still while crewed: one boarded
        // just before the check has barely started to move and is not stuck.
        const bool crewedAtStart = _isPlayerInCart;
        co_await WaitSeconds(period);
        if (crewedAtStart && _isPlayerInCart &&
            Vec3::Distance(_lastPosition, sceneObject().position()) < kStandingStillDistance)
            StartBackwardsMovement(teamColor());
    }
}
