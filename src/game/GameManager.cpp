/*
 * Turns button messages and game events into state changes, level changes and the end panel. A
 * finish or a failure ends in ShowPanelAfter, whichever way it came in, and events are heard only
 * between OnEnabled and OnDisabled. The choice of second place stands apart: it reads the miners
 * collected in OnFirstRun and keeps its first answer, so asking before then would fix a fallback
 * for the whole level.
 */
#include "game/GameManager.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/FinalStandings.h"
#include "game/RaceStats.h"
#include "input/InputManager.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/ui/Messages.h"
#include "ui/UIManager.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {
// The commas run the registrations in turn and leave true as the value, so they happen during
// static initialisation and nothing has to read the flag. Content finds the operations by these
// strings, so renaming one means changing the content that uses it.
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<GameManager>("StartGame", &GameManager::StartGame),
     MessageRegistry::Register<GameManager>("RestartScene", &GameManager::RestartScene),
     MessageRegistry::Register<GameManager>("NextScene", &GameManager::NextScene),
     MessageRegistry::Register<GameManager>("LevelCompletedTest", &GameManager::LevelCompletedTest),
     MessageRegistry::Register<GameManager>("LevelFailed", &GameManager::LevelFailed), true);

// Callers test the result, so without a LevelManager a button press only logs, and a win still
// goes on to its panel.
LevelManager* Levels(const char* operation) {
    if (!LevelManager::Instance)
        Log::Errorf("GameManager: no LevelManager is running; {} does nothing", operation);
    return LevelManager::Instance.get();
}
}  // namespace

void GameManager::OnCreated() {
    if (Instance && Instance.get() != this) {
        // Leaves before the shared state below is touched: a duplicate that went on would take
        // over Instance and wipe the counts of the running level.
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
    RaceStats::Clear();
    Tween::SetCapacity(kTweenCapacity, kSequenceCapacity);
    Routine::ReserveFrames(kRoutineFrameBytes, kRoutineFramesPerSize);
}

void GameManager::OnFirstRun() {
    Analytics::Initialize();
    Application::SetTargetFrameRate(60);
    aIRailGatherers.clear();
    for (AIRailGatherer* gatherer : FindObjectsOfType<AIRailGatherer>()) {
        // Foot boys share this component; kept in the list, one could be measured as its team's
        // miner.
        if (!gatherer->isFootBoy)
            aIRailGatherers.emplace_back(gatherer);
    }
}

void GameManager::OnEnabled() {
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &GameManager::LevelCompleted));
    // The leading :: picks the event type; inside this class a plain LevelFailed is the method.
    EventManager::Get<::LevelFailed>()->AddListener(Handler<>(this, &GameManager::LevelFailed));
}

void GameManager::OnDisabled() {
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &GameManager::LevelCompleted));
    EventManager::Get<::LevelFailed>()->RemoveListener(Handler<>(this, &GameManager::LevelFailed));
}

void GameManager::SetState(GameState value) {
    if (value == _state)
        return;
    // Stored before the event goes out, so a handler that asks State() gets the new value.
    _state = value;
    EventManager::Get<OnGameStateChanged>()->Execute(value);
    // Each check reads the state anew: a handler may change it during a raise.
    if (_state == GameState::EndingProcess) {
        EventManager::Get<PauseGame>()->Execute();
        EventManager::Get<StopUserInput>()->Execute();
    }
    if (_state == GameState::Play) {
        EventManager::Get<::StartGame>()->Execute();
        EventManager::Get<StartUserInput>()->Execute();
        gameStartFromTapToStart = true;
    }
    if (_state == GameState::Pause) {
        EventManager::Get<PauseGame>()->Execute();
        EventManager::Get<StopUserInput>()->Execute();
    }
    if (_state == GameState::Failed) {
        EventManager::Get<StopUserInput>()->Execute();
        EventManager::Get<PauseGame>()->Execute();
        // This raise comes back to the manager's own LevelFailed handler, which schedules the fail
        // panel.
        EventManager::Get<::LevelFailed>()->Execute();
    }
}

void GameManager::RestartScene() {
    if (LevelManager* levels = Levels("RestartScene"))
        levels->OpenCurrentLevel();
}

void GameManager::NextScene() {
    if (LevelManager* levels = Levels("NextScene"))
        levels->ChangeToNextLevel(true);
}

void GameManager::LevelCompleted(TeamColor color) {
    // Written directly, not through SetState, so a finish raises no OnGameStateChanged; StopGame
    // is the signal.
    _state = GameState::GameFinished;
    EventManager::Get<StopGame>()->Execute();
    if (!IsPlayerTeam(color)) {
        // A plain call, not the event: other listeners of LevelFailed hear nothing of a computer
        // team's win.
        LevelFailed();
        return;
    }
    // The money is stored before anything is shown: a player who quits on the success panel,
    // or a crash after the win, keeps it.
    moneyGainedThisLevel = currentMoneyGainPerLevel;
    if (SaveManager::Instance)
        SaveManager::Instance->IncreaseCurrencyAmount(moneyGainedThisLevel);
    // false records the next level without opening it, since the success panel still has to appear
    // in this scene.
    if (LevelManager* levels = Levels("the win"))
        levels->ChangeToNextLevel(false);
    if (InputManager::Instance && InputManager::Instance->joystick)
        InputManager::Instance->joystick->sceneObject().SetActive(false);
    ShowPanelAfter(successUIDelay, true);
}

void GameManager::LevelFailed() {
    ShowPanelAfter(failUIDelay, false);
}

void GameManager::ShowPanelAfter(float delay, bool success) {
    // Real time: the panel comes even when the game's clock is slowed or stopped.
    Tween::DelayedCall(
        delay,
        [success] {
            if (!UIManager::Instance) {
                Log::Error("GameManager: no UIManager in the scene to show the end panel");
                return;
            }
            UIManager::Instance->ShowPanel(
                success ? Panel::Type::LevelCompleted : Panel::Type::FailedLevel, false, false);
        },
        true)
        .SetTarget(*this);
}

TeamColor GameManager::WhichTeamsMinersCloserToFinish() {
    // None means undecided. Each path below yields Green or Red, so the first answer holds even
    // when the miners move later.
    if (_secondPlaceTeamColor != TeamColor::None)
        return _secondPlaceTeamColor;
    TeamColor result = TeamColor::Green;
    if (greenTeamNotPresent) {
        result = TeamColor::Red;
    } else if (redTeamNotPresent) {
        result = TeamColor::Green;
    } else {
        const AIRailGatherer* green = nullptr;
        const AIRailGatherer* red = nullptr;
        for (const Ref<AIRailGatherer>& gatherer : aIRailGatherers) {
            if (!gatherer)
                continue;
            if (green == nullptr && gatherer->teamColor == TeamColor::Green)
                green = gatherer.get();
            if (red == nullptr && gatherer->teamColor == TeamColor::Red)
                red = gatherer.get();
        }
        if (green == nullptr || red == nullptr || !FinalStandings::Instance) {
            // A level without a miner of a present team, or without a podium, is a content
            // fault; name the one that is there rather than measure what is missing.
            Log::Errorf(
                "GameManager: second place needs a Red and a Green miner and the podium; the "
                "level lacks {}",
                !FinalStandings::Instance ? "the podium" : (red == nullptr ? "Red" : "Green"));
            // With only a Red miner the answer is Red; with only a Green one, or neither, it is
            // Green; with both but no podium it is Red.
            result = red == nullptr ? TeamColor::Green : TeamColor::Red;
        } else {
            const Vec3 podium = FinalStandings::Instance->sceneObject().position();
            const float greenDistance = Vec3::Distance(green->sceneObject().position(), podium);
            const float redDistance = Vec3::Distance(red->sceneObject().position(), podium);
            // The farther miner's team is chosen: Green at 4 and Red at 6 gives Red, while 5 and 5
            // gives Green.
            result = redDistance > greenDistance ? TeamColor::Red : TeamColor::Green;
        }
    }
    _secondPlaceTeamColor = result;
    return result;
}
