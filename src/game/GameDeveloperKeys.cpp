/*
 * Turns the first shortcut pressed into one level ending; _used then blocks the rest. Without a
 * GameManager no key is read, so the shortcut stays unspent.
 */
#include "game/GameDeveloperKeys.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameManager.h"

using vexoEventSystem::EventManager;

namespace {
bool Pressed(KeyCode key) {
    return key != KeyCode::None && Input::GetKeyDown(key);
}

void Finish(TeamColor team) {
    if (GameManager::Instance && GameManager::Instance->State() == GameState::GameFinished)
        return;
    EventManager::Get<GameFinishedATeamWon>()->Execute(team);
}
}  // namespace

void GameDeveloperKeys::OnFrameStep() {
    if (_used || !GameManager::Instance)
        return;
    // The chain takes one key per frame: with W and L pressed together, W wins.
    if (Pressed(levelCompletedTestKey)) {
        // Set before the call, so the shortcut is spent whatever the handlers do.
        _used = true;
        GameManager::Instance->LevelCompletedTest();
    } else if (Pressed(levelFailedKey)) {
        _used = true;
        EventManager::Get<LevelFailed>()->Execute();
    } else if (Pressed(blueFinishesKey)) {
        _used = true;
        Finish(TeamColor::Blue);
    } else if (Pressed(redFinishesKey)) {
        _used = true;
        Finish(TeamColor::Red);
    } else if (Pressed(greenFinishesKey)) {
        _used = true;
        Finish(TeamColor::Green);
    }
}
