#pragma once
// The controller of one level being played: holds the game state, ends the level when a team's
// cart reaches the finish, shows the success or fail panel after a short delay of real time,
// advances the level order on a win, and decides which computer team takes second place on the
// podium. A scene singleton; a second one destroys its whole object when created.
//
// A level ends in one of three ways: a Blue win (StopGame, the level's money and the next level
// saved, joystick hidden, success panel after successUIDelay); a computer team's win (StopGame,
// fail panel after failUIDelay, nothing saved); the player's character falling off the ground
// (its controller raises StopGame and later LevelFailed; the state stays Play).

#include <cstdint>
#include <vector>

#include "crew/AIRailGatherer.h"
#include "game/GameState.h"
#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class GameManager : public Component {
    TL_COMPONENT(GameManager)

    static inline Ref<GameManager> Instance;

    // Tween capacity a level runs with.
    static constexpr int kTweenCapacity = 500;
    static constexpr int kSequenceCapacity = 312;
    // Routine frames reserved for a level: the effects, waits and transitions of a race start
    // up to a few dozen routines at a time, each frame a few hundred bytes.
    static constexpr std::size_t kRoutineFrameBytes = 512;
    static constexpr std::size_t kRoutineFramesPerSize = 48;

    // --- designer settings
    // Set by a win to currentMoneyGainPerLevel, which the save's amount grows by.
    int32_t moneyGainedThisLevel = 0;
    int32_t defaultMoneyGainPerLevel = 50;
    int32_t currentMoneyGainPerLevel = 50;
    int32_t yardIncomeIncreaseThisLevel = 0;
    // Real seconds from a Blue win to the success panel, and from a loss to the fail panel.
    float successUIDelay = 1.0f;
    float failUIDelay = 1.0f;
    // Set when the level has no Green (Red) team.
    bool greenTeamNotPresent = false;
    bool redTeamNotPresent = false;

    TL_FIELDS(GameManager, t) {
        t.Field("moneyGainedThisLevel", &GameManager::moneyGainedThisLevel);
        t.Field("defaultMoneyGainPerLevel", &GameManager::defaultMoneyGainPerLevel);
        t.Field("currentMoneyGainPerLevel", &GameManager::currentMoneyGainPerLevel);
        t.Field("yardIncomeIncreaseThisLevel", &GameManager::yardIncomeIncreaseThisLevel);
        t.Field("successUIDelay", &GameManager::successUIDelay).Min(0).Duration();
        t.Field("failUIDelay", &GameManager::failUIDelay).Min(0).Duration();
        t.Field("greenTeamNotPresent", &GameManager::greenTeamNotPresent);
        t.Field("redTeamNotPresent", &GameManager::redTeamNotPresent);
    }

    // --- state
    bool gameStartFromTapToStart = false;
    // The computer miners of the scene, collected when first run.
    std::vector<Ref<AIRailGatherer>> aIRailGatherers;

    // The game state. Setting it to a new value raises OnGameStateChanged and the state's own
    // events; setting it to the current value does nothing at all.
    GameState State() const { return _state; }
    void SetState(GameState value);

    // --- flow
    // Sets Play (for a button).
    void StartGame() { SetState(GameState::Play); }
    // Reopens the level being played.
    void RestartScene();
    // Records a win and opens the next level at once.
    void NextScene();
    // Handler of GameFinishedATeamWon: ends the level; a win if `color` is the player's team.
    void LevelCompleted(TeamColor color);
    // LevelCompleted with the player's team, a developer entry.
    void LevelCompletedTest() { LevelCompleted(kPlayerTeam); }
    // Handler of LevelFailed: the fail panel after failUIDelay; nothing else changes.
    void LevelFailed();
    // The team of the second place when the player's team has won: despite the name, the
    // computer team whose miner stands farther from the podium object (Green on a tie, or the
    // team present when the other is not). Fixed by its first call in a level.
    TeamColor WhichTeamsMinersCloserToFinish();

protected:
    void OnCreated() override;
    void OnFirstRun() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ShowPanelAfter(float delay, bool success);

    TeamColor _secondPlaceTeamColor = TeamColor::None;
    GameState _state = GameState::Play;
};
