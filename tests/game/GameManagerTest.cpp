// The game state controller: the state setter's events and their order, and the podium's second
// place. (The end of a level, panels and saving are played through in content/LevelFlowTest.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crew/AIRailGatherer.h"
#include "events/EventTrace.h"
#include "game/FinalStandings.h"
#include "game/GameManager.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"

namespace {

using vexoEventSystem::EventTrace;
using vexoEventSystem::TraceValue;

// Keeps just the names, in the order raised, and ignores the values. Each name is copied into a
// string because a string_view does not own its text.
struct Names : vexoEventSystem::EventTraceSink {
    std::vector<std::string> raised;
    void Raised(std::string_view name, const TraceValue*, int) override {
        raised.emplace_back(name);
    }
};

class GameManagerTest : public ::testing::Test {
protected:
    // All objects lie on the z axis, so distances can be read off: with the podium at 100, Green
    // at 60 is 40 m away, Red at 50 is 50 m away and the foot boy at 99 is 1 m away.
    GameManagerTest() {
        InstallHeadlessPlatform(engine);
        engine.SetBuildList({{"Level", [this] {
                                  manager =
                                      &SceneObject::Create("Game").AddComponent<GameManager>();
                                  SceneObject& podium = SceneObject::Create("Podium");
                                  podium.SetPosition({0, 0, 100});
                                  podium.AddComponent<FinalStandings>();
                                  green = Miner("GreenMiner", TeamColor::Green, {0, 0, 60});
                                  red = Miner("RedMiner", TeamColor::Red, {0, 0, 50});
                                  // The flag is set while the scene is still being built, so it is
                                  // in place before the first frame has run.
                                  Miner("RedFootBoy", TeamColor::Red, {0, 0, 99})->isFootBoy = true;
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    // The sink is global and the tests point it at a local Names, so it is cleared here too, in
    // case a test is left before doing so itself.
    ~GameManagerTest() override { EventTrace::SetSink(nullptr); }
    static AIRailGatherer* Miner(const char* name, TeamColor team, Vec3 at) {
        SceneObject& o = SceneObject::Create(name);
        o.SetPosition(at);
        AIRailGatherer& g = o.AddComponent<AIRailGatherer>();
        g.teamColor = team;
        return &g;
    }

    Engine engine;
    GameManager* manager = nullptr;
    AIRailGatherer* green = nullptr;
    AIRailGatherer* red = nullptr;
};

// The rows form one run on a single manager: each starts in the state the row above left. The
// first row raises nothing because the scene already begins in Play, and the second Pause repeats
// the current state. Reordering rows therefore changes the expected events.
TEST_F(GameManagerTest, EachStateRaisesItsEventsInOrderAndTheSameStateRaisesNothing) {
    struct Case {
        GameState state;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {GameState::Play, {}},
        {GameState::Pause, {"OnGameStateChanged", "PauseGame", "StopUserInput"}},
        {GameState::Pause, {}},
        {GameState::Play, {"OnGameStateChanged", "StartGame", "StartUserInput"}},
        {GameState::EndingProcess, {"OnGameStateChanged", "PauseGame", "StopUserInput"}},
        {GameState::Success, {"OnGameStateChanged"}},
        {GameState::Failed, {"OnGameStateChanged", "StopUserInput", "PauseGame", "LevelFailed"}},
    };
    for (const Case& c : cases) {
        // A new list for each row keeps earlier events out of the comparison. The sink is removed
        // straight after the call, before names goes out of scope.
        Names names;
        EventTrace::SetSink(&names);
        manager->SetState(c.state);
        EventTrace::SetSink(nullptr);
        EXPECT_EQ(names.raised, c.events) << static_cast<int>(c.state);
        EXPECT_EQ(manager->State(), c.state);
    }
    EXPECT_TRUE(manager->gameStartFromTapToStart);
}

// The scene holds three miners, and only Green and Red may be in the list. The foot boy stands
// nearest the podium, so letting him in could also distort the distances.
TEST_F(GameManagerTest, TheComputerMinersAreCollectedWithoutTheFootBoys) {
    ASSERT_EQ(manager->aIRailGatherers.size(), 2u);
}

TEST_F(GameManagerTest, SecondPlaceIsTheMinerFartherFromThePodiumAndStaysFixed) {
    // Red at 50 m from the podium, Green at 40 m: Red is farther, so Red is second.
    EXPECT_EQ(manager->WhichTeamsMinersCloserToFinish(), TeamColor::Red);
    // Red now stands on the podium at distance 0, with Green still at 40 m, so measuring again
    // would name Green. Red as the answer shows that the first result is kept.
    red->sceneObject().SetPosition({0, 0, 100});
    EXPECT_EQ(manager->WhichTeamsMinersCloserToFinish(), TeamColor::Red);
}

TEST_F(GameManagerTest, SecondPlaceWithEqualDistancesOrAMissingTeam) {
    struct Case {
        const char* name;
        bool greenMissing;
        bool redMissing;
        Vec3 redAt;
        TeamColor second;
    };
    // With equal distances, both miners at 40 m, Green is second. In the other two rows the
    // distances point the wrong way on purpose: Red at 99 is only 1 m off and Red at 0 is 100 m
    // off, yet the team that is present is second. A missing team thus overrules the distances.
    const Case cases[] = {
        {"equal distances", false, false, {0, 0, 60}, TeamColor::Green},
        {"no Green team", true, false, {0, 0, 99}, TeamColor::Red},
        {"no Red team", false, true, {0, 0, 0}, TeamColor::Green},
    };
    for (const Case& c : cases) {
        // It is never attached to a scene object, so what the scene would have given it, the
        // miners and the missing-team flags, is filled in by hand.
        GameManager fresh;  // a second place not yet fixed
        fresh.greenTeamNotPresent = c.greenMissing;
        fresh.redTeamNotPresent = c.redMissing;
        fresh.aIRailGatherers = manager->aIRailGatherers;
        red->sceneObject().SetPosition(c.redAt);
        EXPECT_EQ(fresh.WhichTeamsMinersCloserToFinish(), c.second) << c.name;
    }
}

TEST_F(GameManagerTest, ASecondControllerRemovesItsObject) {
    SceneObject& object = SceneObject::Create("Second");
    // The Ref is taken before the frame that destroys the object and is what may be asked about it
    // afterwards.
    const Ref<SceneObject> second = &object;
    object.AddComponent<GameManager>();
    engine.RunFrames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::Instance.get(), manager);
}

}  // namespace
