// The race levels as they ship: the computer crews of a loaded level catch up while the
// player's team is ahead, and every computer character of every race can see rails of its own
// colour from where it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"
#include "crew/AIRailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {

using vexoEventSystem::EventManager;

class RaceLevels : public ::testing::Test {
protected:
    ~RaceLevels() override { FirstScene::startScene.reset(); }

    // A fresh game opened on `level`, under its start panel.
    void Open(const std::string& level) {
        engine.reset();
        engine.emplace();
        registry = ComponentRegistry::Default();
        AddGameComponentTypes(registry);
        InstallHeadlessPlatform(*engine);
        InstallMemoryPrefsStore(*engine);
        ContentLibrary& content = InstallContent(
            *engine, (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string(), registry);
        ASSERT_TRUE(content.errors().empty());
        FirstScene::startScene = engine->BuildIndexOf(level);
        engine->LoadScene(0);
        engine->RunFrames(3);
        ASSERT_EQ(SceneManager::activeSceneName(), level);
    }

    AIRailGatherer& Character(const std::string& path) {
        for (AIRailGatherer* g : FindObjectsOfType<AIRailGatherer>()) {
            if (g->sceneObject().path() == path)
                return *g;
        }
        ADD_FAILURE() << "no computer character at " << path;
        return *FindObjectOfType<AIRailGatherer>();
    }

    std::optional<Engine> engine;
    ComponentRegistry registry;
};

TEST_F(RaceLevels, RivalsBehindThePlayersTeamCatchUpUntilTheirOwnPhaseStarts) {
    Open("Race2");
    AIRailGatherer& redMiner = Character("RedYard/Miner");
    AIRailGatherer& greenFootBoy = Character("GreenYard/FootBoy");
    AIRailGatherer& blueFootBoy = Character("BlueYard/FootBoy");
    const float red = redMiner.speed;
    const float green = greenFootBoy.speed;
    const float blue = blueFootBoy.speed;
    ASSERT_EQ(red, redMiner.initialSpeed());

    LogCapture log;
    // The Blue cart heads for phase 2 while every rival is still in phase 1, then for phase 3.
    EventManager::Get<BlueTeamTransitioned>()->Execute(2);
    EXPECT_EQ(log.CountContaining("blue team phase2my phase 1"), 4) << "two rivals per team";
    EXPECT_FLOAT_EQ(redMiner.speed, red * 1.25f);
    EventManager::Get<BlueTeamTransitioned>()->Execute(3);
    EXPECT_FLOAT_EQ(redMiner.speed, red * 1.25f * 1.25f) << "the factor compounds";
    EXPECT_FLOAT_EQ(greenFootBoy.speed, green * 1.25f * 1.25f);
    EXPECT_FLOAT_EQ(blueFootBoy.speed, blue) << "the player's own helper never catches up";

    // Red's own transition ends: back to its first-run speed; Green keeps its bonus.
    EventManager::Get<ResetSpeedForTeam>()->Execute(TeamColor::Red);
    EXPECT_FLOAT_EQ(redMiner.speed, red);
    EXPECT_FLOAT_EQ(greenFootBoy.speed, green * 1.25f * 1.25f);
}

TEST_F(RaceLevels, EveryComputerCharacterOfEveryRaceStartsWithRailsOfItsColourInSight) {
    for (const char* level : {"Tutorial", "Race1", "Race2", "Race3"}) {
        SCOPED_TRACE(level);
        Open(level);
        // Under the start panel the clock stands still; the first search has run.
        for (AIRailGatherer* g : FindObjectsOfType<AIRailGatherer>()) {
            EXPECT_EQ(g->aiState(), AIRailGatherer::AIState::TravelingToRail)
                << g->sceneObject().path();
        }
    }
}

// Race 3's boulder drops onto its crate once the start panel is tapped: the crate judges the hit
// by the boulder's speed, logs it, and shatters.
TEST(RaceLevelsBreakable, Race3sBoulderShattersItsCrateOnceTheRaceRuns) {
    TempDir data;
    const CommandResult run =
        RunTracklayer("sim --until-end --max-seconds 4 --scene Race3 --data-dir " +
                      data.path().string() + " 2>&1");
    const std::string::size_type at = run.output.find("\nspeed ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const float speed = std::stof(run.output.substr(at + 7));
    EXPECT_GT(speed, 6.0f) << "the crate breaks only above its scene-set speed";
}

}  // namespace
