#include "cart/SplineTransitionsHandler.h"

#include "platform/SplinePath.h"

void SplineTransitionsHandler::OnFirstRun() {}

void SplineTransitionsHandler::StartPhaseTransition(SplinePath* transitionSpline) {
    if (_transitioning)
        return;
    _transitioning = true;
    (void)transitionSpline;
}

int SplineTransitionsHandler::GetCurrentPhase() const {
    return 1;
}

bool SplineTransitionsHandler::IsPlayersCart() const {
    return false;
}

void SplineTransitionsHandler::EnterNextPhase() {
    _transitioning = false;
}
