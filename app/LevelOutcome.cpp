/*
 * Works out how the current scene went from two sources: which end panel is active, read on
 * demand, and the team event, which tells whose cart came first. SceneLoaded forgets the last
 * winner and marks the start in game time, real time and frames; the result line and the time
 * limit are measured from those marks.
 */
#include "LevelOutcome.h"

#include <cstdio>

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameManager.h"
#include "game/RaceStats.h"
#include "platform/SceneGraph.h"
#include "ui/EndGameFailPanel.h"
#include "ui/EndGameSuccessPanel.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

LevelOutcome::LevelOutcome() {
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &LevelOutcome::TeamWon));
}

LevelOutcome::~LevelOutcome() {
    // Built from the same object and method as in the constructor, so it matches that listener and
    // no event reaches a destroyed object.
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &LevelOutcome::TeamWon));
}

void LevelOutcome::TeamWon(TeamColor color) {
    // The first cart at the finish decides; later raises change nothing.
    if (_winner == TeamColor::None)
        _winner = color;
}

void LevelOutcome::SceneLoaded(int buildIndex) {
    const Engine& engine = Engine::Current();
    _level = buildIndex;
    _winner = TeamColor::None;
    _loadedAt = engine.time();
    _loadedAtReal = engine.realTime();
    _loadedAtFrame = engine.frameCount();
    // The panels start hidden: found once here, then only their activity is read each frame.
    _success = FindObjectOfType<EndGameSuccessPanel>(true);
    _fail = FindObjectOfType<EndGameFailPanel>(true);
    _isLevel = FindObjectOfType<GameManager>(true) != nullptr;
    if (_isLevel)
        ++_levelsLoaded;
}

LevelOutcome::Result LevelOutcome::result() const {
    if (_success && _success->sceneObject().activeInHierarchy())
        return Result::Won;
    if (_fail && _fail->sceneObject().activeInHierarchy())
        return Result::Lost;
    return Result::Playing;
}

std::string LevelOutcome::Line(const Engine& engine, bool timedOut) const {
    const Result r = result();
    // Without a timeout, everything but a win reads "lost", Playing included, so this form suits a
    // level that has been decided or has timed out.
    return Line(engine, timedOut ? "timeout" : r == Result::Won ? "won" : "lost");
}

std::string LevelOutcome::Line(const Engine& engine, const char* word) const {
    // A win without a cart at the finish (the developer key W) is still the player's team's.
    const TeamColor team =
        result() == Result::Won && _winner == TeamColor::None ? kPlayerTeam : _winner;
    // The enumeration's names are literals: data() ends with their terminator.
    const char* winner = TeamColorName(team).data();
    char line[160];
    std::snprintf(line, sizeof(line), "result: %s level: %d winner: %s time: %.2f frames: %d", word,
                  _level, winner, gameSeconds(engine), frames(engine));
    return line;
}

std::string LevelOutcome::StatsLine(TeamColor team) {
    const RaceStats::Counts c = RaceStats::Of(team);
    char line[160];
    std::snprintf(line, sizeof(line),
                  "stats: %s gathered: %d laid: %d falls: %d stacks-won: %d gates: %d rescues: %d",
                  TeamColorName(team).data(), c.gathered, c.laid, c.falls, c.stacksWon, c.gates,
                  c.rescues);
    return line;
}

bool LevelOutcome::TimedOut(const Engine& engine, double maxSeconds) const {
    const bool decided = isLevel() && result() != Result::Playing;
    const double game = gameSeconds(engine);
    const double real = realSeconds(engine);
    // With maxSeconds 100, an undecided level ends at 100 game seconds, or at 100 real seconds if
    // the game clock never left 0. At 400 real seconds the run ends even when decided. A scene
    // that is no level counts as undecided.
    return (!decided && (game >= maxSeconds || (real >= maxSeconds && game <= 0.0))) ||
           real >= 4 * maxSeconds;
}
