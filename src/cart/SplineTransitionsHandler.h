#pragma once
// Moves a cart from a completed phase to the next one, and to the finish after the last. The
// speed model stops and the cart's PathFollower rolls the cart by itself to the end of the
// phase, then along the transition path. At its end either the crew is sent out and, a moment
// later, the cart stands at the start of the next phase; or the team has reached the finish,
// and the first team to get there while the game is still running wins the level.
//
// States: idle -> transitioning (to the end of the phase) -> on the transition path -> next
// phase (EnterCartDuration x 1.1 later) -> idle; or finish, which stays transitioning so the
// speed model stays off for the rest of the level.

#include "platform/SceneGraph.h"
#include "platform/Time.h"
#include "platform/Tween.h"

class Cart;
class CartAttachedPeopleController;
class CartMovement;
class PathFollower;
class SplineCoupleHandler;
class SplinePath;

class SplineTransitionsHandler : public Component {
    TL_COMPONENT(SplineTransitionsHandler)

    // Percents the follower must reach: the end of the phase, the end of the transition path.
    static constexpr double kPhaseEndPercent = static_cast<double>(0.999f);
    static constexpr double kTransitionEndPercent = static_cast<double>(0.99f);
    // Where the cart stands on the next phase's path.
    static constexpr double kNextPhaseStartPercent = 0.1;
    // The Blue team may not climb in for this long after the end of a transition.
    static constexpr float kBlueCantEnterCartSeconds = 1.15f;

    // Called when the laid track of the current phase is complete, with the transition path
    // that follows it; ignored while a transition runs.
    void StartPhaseTransition(SplinePath* transitionSpline);
    // The track handler's current phase (1-based).
    int GetCurrentPhase() const;

    bool transitioning() const { return _transitioning; }

protected:
    void OnFirstRun() override;

private:
    Routine WaitForSplineFinishThenSwitchToTransitionSpline(SplinePath* transitionSpline);
    Routine StartNextPhaseWhenCartReachesEndOfTransition();
    void EnterNextPhase();
    bool IsPlayersCart() const;

    bool _transitioning = false;
    Ref<CartMovement> _cartMovement;
    Ref<Cart> _cart;
    Ref<CartAttachedPeopleController> _cartAttachedPeopleController;
    Ref<SplineCoupleHandler> _splineCoupleHandler;
    Ref<PathFollower> _follower;
    Tween _nextPhaseCall;
};
