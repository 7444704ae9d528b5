// Every level of the authored order makes all its pooled copies before the race: played to its
// end by the autoplayer (a win) and by an idle player (a loss), each pool holds as many copies at
// the end as it did when the level had started, and no pool said it ran dry.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AuthoredLevels.h"
#include "EventLog.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "tools/Autoplayer.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "platform/Log.h"
#include "rails/PoolManager.h"

namespace {

struct LevelRun {
    int level;
    bool autoplay;
};

void PrintTo(const LevelRun& run, std::ostream* out) {
    *out << "level " << run.level << (run.autoplay ? ", autoplayed" : ", idle");
}

std::string Name(const ::testing::TestParamInfo<LevelRun>& info) {
    return "Level" + std::to_string(info.param.level) + (info.param.autoplay ? "Won" : "Idle");
}

std::vector<LevelRun> Runs() {
    std::vector<LevelRun> runs;
    for (int id : AuthoredLevelIds()) {
        runs.push_back({id, true});
        runs.push_back({id, false});
    }
    return runs;
}

std::vector<std::string> PoolLines() {
    std::vector<std::string> lines;
    for (const PoolManager::ObjectPool& p : PoolManager::Instance->pools)
        lines.push_back(std::string(Pools::GetTypeStr(p.poolType)) + " " +
                        std::to_string(p.copyCount()) + " copies");
    return lines;
}

class LevelPools : public ::testing::TestWithParam<LevelRun> {
protected:
    ~LevelPools() override { FirstScene::startScene.reset(); }
};

TEST_P(LevelPools, NoPoolMakesACopyDuringTheRace) {
    const LevelRun run = GetParam();
    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    const HeadlessPlatform platform = InstallScriptedGame(engine, registry, data.path(), "");
    // The idle player taps the start panel and then leaves the miner alone.
    Autoplayer::Settings settings;
    settings.playsMiner = run.autoplay;
    settings.pressesEndButtons = false;
    engine.AddService<Autoplayer>(platform.input, settings);
    FirstScene::startScene = run.level;
    LogCapture log;
    EventLog events(engine);
    engine.LoadScene(0);
    while (!GameManager::Instance && engine.frameCount() < 60)
        engine.Step(1.0 / 60.0);
    ASSERT_TRUE(GameManager::Instance) << "level " << run.level << " did not open";
    ASSERT_TRUE(PoolManager::Instance);
    const std::vector<std::string> atStart = PoolLines();

    // Ten minutes of game time at most; the races last one or two.
    for (int frame = 0; frame < 60 * 600 && GameManager::Instance->State() == GameState::Play;
         ++frame)
        engine.Step(1.0 / 60.0);
    ASSERT_NE(GameManager::Instance->State(), GameState::Play) << "the race did not end";
    EXPECT_EQ(events.Count("GameFinishedATeamWon", "Blue") == 1, run.autoplay)
        << "the autoplayer wins, the idle player loses";
    EXPECT_EQ(PoolLines(), atStart);
    EXPECT_EQ(log.CountContaining("passiveObjectsDictionary is empty"), 0);
}

INSTANTIATE_TEST_SUITE_P(AuthoredOrder, LevelPools, ::testing::ValuesIn(Runs()), Name);

}  // namespace
