#pragma once
// How the level being played ends, as the player sees it: the success or the fail panel shows.
// Watches every scene the engine loads; a scene with a game state controller is a level. Also
// remembers which team's cart finished first (none for a fall off the ground).

#include <string>

#include "game/TeamColor.h"
#include "platform/Engine.h"
#include "platform/Object.h"

class EndGameSuccessPanel;
class EndGameFailPanel;

class LevelOutcome final : public EngineService {
public:
    enum class Result { Playing, Won, Lost };

    LevelOutcome();
    ~LevelOutcome() override;
    LevelOutcome(const LevelOutcome&) = delete;
    LevelOutcome& operator=(const LevelOutcome&) = delete;

    // The panel shown now, if any.
    Result result() const;
    bool isLevel() const { return _isLevel; }
    // Build index of the scene loaded last (a level's index is its level ID).
    int level() const { return _level; }
    TeamColor winner() const { return _winner; }
    // Levels loaded so far (a level replayed counts again).
    int levelsLoaded() const { return _levelsLoaded; }
    // Game and real seconds, and frames, since the scene loaded.
    double gameSeconds(const Engine& engine) const { return engine.time() - _loadedAt; }
    double realSeconds(const Engine& engine) const { return engine.realTime() - _loadedAtReal; }
    int frames(const Engine& engine) const { return engine.frameCount() - _loadedAtFrame; }

    // "result: won level: 1 winner: Blue time: 52.10 frames: 3126"
    std::string Line(const Engine& engine, bool timedOut) const;
    // The same with another word for how it went ("unfinished": a replay stopped first).
    std::string Line(const Engine& engine, const char* word) const;
    // What one team did in the level so far: "stats: Blue gathered: 40 laid: 44 falls: 1
    // stacks-won: 2 gates: 1 rescues: 0" (rescues: the times a character was put beside its
    // cart because it could not walk on).
    static std::string StatsLine(TeamColor team);
    // The bound of a run until the end: a level undecided after `maxSeconds` of game time, or of
    // real time while the start panel holds the clock; or, decided or not, four times that in
    // real time (something keeps the next level from opening).
    bool TimedOut(const Engine& engine, double maxSeconds) const;

    void SceneLoaded(int buildIndex) override;

private:
    void TeamWon(TeamColor color);

    Ref<EndGameSuccessPanel> _success;
    Ref<EndGameFailPanel> _fail;
    bool _isLevel = false;
    int _level = -1;
    int _levelsLoaded = 0;
    TeamColor _winner = TeamColor::None;
    double _loadedAt = 0.0;
    double _loadedAtReal = 0.0;
    int _loadedAtFrame = 0;
};
