/*
 * Subscribes to the win event for as long as the component is enabled and, when it fires, fills
 * the label from the template.
 */
#include "ui/WinnerText.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "events/Handler.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

std::string WinnerText::TextFor(TeamColor winner) const {
    std::string out = format;
    const std::string_view name = TeamColorName(winner);
    // The search resumes behind the inserted name, so a name that itself held "{team}" would not
    // be replaced again and again.
    for (size_t at = out.find("{team}"); at != std::string::npos;
         at = out.find("{team}", at + name.size()))
        out.replace(at, 6, name);
    return out;
}

void WinnerText::OnEnabled() {
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &WinnerText::TeamWon));
}

void WinnerText::OnDisabled() {
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &WinnerText::TeamWon));
}

void WinnerText::TeamWon(TeamColor winner) {
    if (Text* text = label.get())
        text->text = TextFor(winner);
}
