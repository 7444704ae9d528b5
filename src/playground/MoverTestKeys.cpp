/*
 * Polls its keys each frame and raises the matching event on the frame a key goes down, so holding
 * a key does not repeat it.
 */
#include "playground/MoverTestKeys.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"

using vexoEventSystem::EventManager;

namespace {
bool Pressed(KeyCode key) {
    return key != KeyCode::None && Input::GetKeyDown(key);
}
}  // namespace

void MoverTestKeys::OnFrameStep() {
    if (Pressed(startGameKey))
        EventManager::Get<StartGame>()->Execute();
    if (Pressed(pauseGameKey))
        EventManager::Get<PauseGame>()->Execute();
    if (Pressed(toggleUserInputKey)) {
        // Flipped before the choice: it starts true, so the first press raises StopUserInput.
        _userInputOn = !_userInputOn;
        if (_userInputOn)
            EventManager::Get<StartUserInput>()->Execute();
        else
            EventManager::Get<StopUserInput>()->Execute();
    }
    if (Pressed(slowDownKey))
        EventManager::Get<SlowTheGameDown>()->Execute(slowDownSeconds);
}
