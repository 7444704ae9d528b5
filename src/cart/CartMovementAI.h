#pragma once
// Drives a computer team's cart (Red, Green): the whole speed model of CartMovement, with a
// constant full forward push instead of the joystick whenever the team's miner is aboard (full
// backward while rolling back), and a watch for a crewed cart that stands still: a cart that has
// moved less than 0.1 between two checks, standingStillCheckTimer seconds apart, with its miner
// aboard at both, rolls back to the start of its phase and its crew leaves, as if its pile had
// run dry. That catches a cart held at the end of its laid track with only its miner aboard, or
// blocked at the phase start; a cart boarded just before a check is left to start.

#include "cart/CartMovement.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Time.h"

class CartMovementAI : public CartMovement {
    TL_COMPONENT(CartMovementAI)

    // --- designer settings
    // Seconds between two standing-still checks; read once, when the watch starts.
    float standingStillCheckTimer = 5.0f;

    TL_FIELDS(CartMovementAI, t) {
        t.Field("standingStillCheckTimer", &CartMovementAI::standingStillCheckTimer)
            .Above(0)
            .Duration();
    }

    // Below this distance between two checks a crewed cart counts as standing still.
    static constexpr float kStandingStillDistance = 0.1f;

    Vec3 lastPosition() const { return _lastPosition; }

protected:
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnFrameStep() override;
    void OnDisabled() override;

private:
    Routine PeriodicallyCheckIfTheCartIsStandingStillForALongTime();

    Vec3 _lastPosition;
    bool _firstRunDone = false;
};
