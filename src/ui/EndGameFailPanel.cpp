/*
 * Sends a press on the restart button to the level manager and runs the delayed reveal of that
 * button as a routine, both started by messages that are looked up by name.
 */
#include "ui/EndGameFailPanel.h"

#include "game/RequiredReferences.h"
#include "levels/LevelManager.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Messages.h"

namespace {
// The comma operator runs both registrations in turn and yields true, so initialising this
// constant is what enters the names.
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<EndGameFailPanel>("RestartButtonPressed",
                                                 &EndGameFailPanel::RestartButtonPressed),
     MessageRegistry::Register<EndGameFailPanel>("StartFailPanelAnimations",
                                                 &EndGameFailPanel::StartFailPanelAnimations),
     true);
}  // namespace

EndGameFailPanel::~EndGameFailPanel() = default;

void EndGameFailPanel::CheckContent(FieldContext& context) const {
    RequiredReferences::Check(context, {{"restartButton", static_cast<bool>(restartButton)}},
                              "the fail panel reveals it");
}

void EndGameFailPanel::RestartButtonPressed() {
    if (!LevelManager::Instance) {
        Log::Error("EndGameFailPanel: no LevelManager is running; Restart opens nothing");
        return;
    }
    LevelManager::Instance->OpenCurrentLevel();
}

void EndGameFailPanel::StartFailPanelAnimations() {
    StartRoutine(PanelOpenWithDelays());
}

Routine EndGameFailPanel::PanelOpenWithDelays() {
    co_await WaitSeconds(delayAfterMultiplier);
    // Tested after the wait, so the reference counts as it stands when the button is due.
    if (restartButton)
        restartButton->SetActive(true);
}
