/*
 * Turns the Next button's message, registered by name during static initialisation, into a request
 * for the level manager's current level.
 */
#include "ui/EndGameSuccessPanel.h"

#include "levels/LevelManager.h"
#include "platform/Log.h"
#include "platform/ui/Messages.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<EndGameSuccessPanel>("NextButtonPressed",
                                                    &EndGameSuccessPanel::NextButtonPressed),
     true);
}  // namespace

EndGameSuccessPanel::~EndGameSuccessPanel() = default;

void EndGameSuccessPanel::NextButtonPressed() {
    // Without a manager the press is logged and dropped, and the panel stays as it is.
    if (!LevelManager::Instance) {
        Log::Error("EndGameSuccessPanel: no LevelManager is running; Next opens nothing");
        return;
    }
    LevelManager::Instance->OpenCurrentLevel();
}
