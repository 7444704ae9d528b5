/*
 * Carries a cart across a phase change as a chain: StartPhaseTransition starts a routine that
 * waits for the end of the phase path and swaps the follower onto the transition path, a second
 * routine waits for that path's end, and a delayed call runs EnterNextPhase. The _transitioning
 * flag is held through the whole chain, so a second start is ignored, and EnterNextPhase alone
 * clears it. The track handler's phase number advances in that last step, so everything before it
 * still reads the phase being left.
 */
#include "cart/SplineTransitionsHandler.h"

#include <string>

#include "camera/MyCamSwitcher.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/SplineCoupleHandler.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "platform/Log.h"
#include "platform/PathFollower.h"
#include "platform/SplinePath.h"
#include "ui/GamePanel.h"
#include "ui/UIManager.h"

using vexoEventSystem::EventManager;

namespace {

void SwitchCamera(MyCamSwitcher::CamStates state) {
    if (MyCamSwitcher::Instance)
        MyCamSwitcher::Instance->SwitchToCam(state);
}

}  // namespace

void SplineTransitionsHandler::OnFirstRun() {
    _cartAttachedPeopleController = GetComponent<CartAttachedPeopleController>();
    _cart = GetComponent<Cart>();
    _follower = GetComponent<PathFollower>();
    _cartMovement = GetComponent<CartMovement>();
    if (const Team* team = Team::Of(*this))
        _splineCoupleHandler = team->track();
    // Gives the track its way back to this component, through which it can call
    // StartPhaseTransition.
    if (_splineCoupleHandler)
        _splineCoupleHandler->splineTransitionsHandler = this;
}

int SplineTransitionsHandler::GetCurrentPhase() const {
    return _splineCoupleHandler ? _splineCoupleHandler->GetCurrentPhaseNo() : 0;
}

bool SplineTransitionsHandler::IsPlayersCart() const {
    return _cart && IsPlayerTeam(_cart->teamColor);
}

void SplineTransitionsHandler::StartPhaseTransition(SplinePath* transitionSpline) {
    if (_transitioning)
        return;
    _transitioning = true;
    if (_cartMovement)
        _cartMovement->_onPhaseTransition = true;
    Log::Info(">>>>>>>>>>>>> Transition Start <<<<<<<<<<<<<");
    if (_follower)
        _follower->follow = true;
    if (_cart)
        _cart->HideEmptyText();
    if (_cartAttachedPeopleController)
        _cartAttachedPeopleController->JustPush();
    if (IsPlayersCart()) {
        // The number is still that of the phase being left, hence + 1: leaving phase 1 sends 2,
        // and computer characters whose team is still in phase 1 then speed up.
        EventManager::Get<BlueTeamTransitioned>()->Execute(GetCurrentPhase() + 1);
        SwitchCamera(MyCamSwitcher::CamStates::TransitionCam);
        if (UIManager::Instance && UIManager::Instance->gamePanel) {
            if (auto* hud = dynamic_cast<GamePanel*>(UIManager::Instance->gamePanel.get());
                hud != nullptr && hud->cartJoystick)
                hud->cartJoystick->SetActive(false);
        }
    }
    StartRoutine(WaitForSplineFinishThenSwitchToTransitionSpline(transitionSpline));
}

Routine SplineTransitionsHandler::WaitForSplineFinishThenSwitchToTransitionSpline(
    SplinePath* transitionSpline) {
    // A lost follower also ends the wait, which could otherwise never finish.
    co_await WaitUntil([this] { return !_follower || _follower->percent() >= kPhaseEndPercent; });
    if (!_follower)
        co_return;
    _follower->SetSpline(transitionSpline);
    co_await WaitForEndOfFrame{};
    // The percent may still be the 0.999 reached on the old path, which would pass the 0.99
    // awaited next and end the transition at once.
    _follower->SetPercent(0.0);
    co_await WaitForEndOfFrame{};
    StartRoutine(StartNextPhaseWhenCartReachesEndOfTransition());
}

Routine SplineTransitionsHandler::StartNextPhaseWhenCartReachesEndOfTransition() {
    co_await WaitUntil(
        [this] { return !_follower || _follower->percent() >= kTransitionEndPercent; });
    Log::Info(">>>>>>>>>>>>> Transition END <<<<<<<<<<<<<");
    const TeamColor team = _cart ? _cart->teamColor : TeamColor::None;
    // Without a track this counts as the last phase, so the branch below can use the handler
    // unchecked.
    const bool atLastPhase = !_splineCoupleHandler || _splineCoupleHandler->IsAtLastPhase();
    if (!atLastPhase) {
        if (_cartMovement)
            _cartMovement->ExitCart(true);
        _splineCoupleHandler->SetCameraDegreesForNextPhase();
        if (IsPlayersCart())
            SwitchCamera(MyCamSwitcher::CamStates::DefaultCam);
        EventManager::Get<ResetSpeedForTeam>()->Execute(team);
        EventManager::Get<PhaseReached>()->Execute(GetCurrentPhase() + 1, team);
        const float enterCartDuration = GameDataManager::Tuning().EnterCartDuration();
        _nextPhaseCall.Kill();
        // The next phase begins 1.1 times the enter duration later, so 1 s gives 1.1 s; killing
        // the earlier call first leaves at most one pending.
        _nextPhaseCall = Tween::DelayedCall(enterCartDuration * 1.1f, [this] {
                             EnterNextPhase();
                         }).SetTarget(*this);
    } else if (!GameManager::Instance ||
               GameManager::Instance->State() != GameState::GameFinished) {
        SwitchCamera(MyCamSwitcher::CamStates::DefaultCam);
        Log::Info(std::string("<color=cyan>YOU WON !!!!! Team: </color>") +
                  std::string(TeamColorName(team)));
        EventManager::Get<GameFinishedATeamWon>()->Execute(team);
    }
    if (IsPlayersCart())
        EventManager::Get<BlueTeamCantEnterCart>()->Execute(kBlueCantEnterCartSeconds);
}

void SplineTransitionsHandler::EnterNextPhase() {
    // Both flags are cleared before the check, so a missing track or follower cannot leave the
    // cart marked as in transition.
    if (_cartMovement)
        _cartMovement->_onPhaseTransition = false;
    _transitioning = false;
    if (!_splineCoupleHandler || !_follower)
        return;
    // Must come first: GetCurrentSpline returns the new phase's path once this has run.
    _splineCoupleHandler->PhaseSplineTransitionActions();
    _follower->SetSpline(_splineCoupleHandler->GetCurrentSpline());
    _follower->SetPercent(kNextPhaseStartPercent);
    _follower->follow = false;
}
