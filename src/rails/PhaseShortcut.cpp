/*
 * On the frame its key goes down, logs once and then executes one PhaseReached event per listed
 * team, in list order.
 */
#include "rails/PhaseShortcut.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Input.h"
#include "platform/Log.h"

void PhaseShortcut::OnFrameStep() {
    if (!Input::GetKeyDown(key))
        return;
    Log::Infof("PhaseShortcut: PhaseReached({}) for {} team(s)", phase, teams.size());
    for (TeamColor team : teams)
        vexoEventSystem::EventManager::Get<PhaseReached>()->Execute(phase, team);
}
