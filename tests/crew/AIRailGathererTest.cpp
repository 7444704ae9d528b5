// The computer character's state machine on a small headless yard: a Red miner and a Red foot
// boy (the shipped character bodies), their cart, and rails from the shipped pools. The
// transitions are driven the way the game drives them: searches, contacts in physics steps, team
// events on the bus and the frame step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cart/Cart.h"
#include "crew/AIRailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/FinalStandings.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "platform/Log.h"
#include "rails/RailFixture.h"
#include "rails/RailSpawner.h"

namespace {

using vexoEventSystem::EventManager;
using State = AIRailGatherer::AIState;

constexpr int kRedLayer = 9;

class AIRailGathererTest : public RailFixture {
protected:
    // The yard: the cart at the origin, the characters 10 m behind it, the podium far ahead.
    // `spots` runs before the characters are made, `configure` after.
    void Build(const std::function<void()>& spots = {},
               const std::function<void()>& configure = {}) {
        SceneObject* miner = &Prefab("prefabs/crew/miner.json");
        SceneObject* footBoy = &Prefab("prefabs/crew/footboy.json");
        Load([this, miner, footBoy, spots, configure] {
            const nlohmann::ordered_json values = {{"enterCartDuration", 0.5},
                                                   {"aIFollowToCartSpeedMultiplier", 1.5},
                                                   {"aICatchUpSpeedMultiplier", 1.25},
                                                   {"characterFallDuration", 1.0},
                                                   {"scatterRadius", 4.0}};
            FieldContext quiet;
            FieldsOf<GameDataManager>().Read(FindObjectOfType<GameDataManager>(), FieldNode(values),
                                             quiet);
            SceneObject::Create("Game").AddComponent<GameManager>().greenTeamNotPresent = true;
            SceneObject& podium = SceneObject::Create("Podium");
            podium.SetPosition({0, 0, 200});
            std::vector<Ref<SceneObject>> places;
            for (int i = 0; i < 3; ++i) {
                SceneObject& place = SceneObject::Create("Place" + std::to_string(i + 1), &podium);
                place.SetLocalPosition({static_cast<float>(i) * 3.0f, 0, 0});
                places.emplace_back(&place);
            }
            podium.AddComponent<FinalStandings>().standingLocations = places;

            // The Red team: a yard whose Team holds the cart and the two characters.
            yard = &SceneObject::Create("RedYard");
            yard->AddComponent<Team>();
            SceneObject& cartObject = SceneObject::Create("RedCart", yard);
            cartObject.SetTag("Cart");
            cartObject.AddComponent<BoxCollider>().SetSize({2, 1.5f, 3});
            cartObject.GetComponent<BoxCollider>()->SetIsTrigger(true);
            SceneObject& pile = SceneObject::Create("Pile", &cartObject);
            cart = &cartObject.AddComponent<Cart>();
            cart->teamColor = TeamColor::Red;
            cart->railStackParent = &pile;
            cart->localPosOfMinerOnCart = {0, 0.87f, 1.85f};
            cart->localPosOfFootBoyOnCart = {0, 0.87f, 0.05f};

            // Spots first: their rails are down before the characters first look around.
            if (spots)
                spots();
            redMiner = Character(*miner, "RedMiner", false, {-1, 0, -10});
            redFootBoy = Character(*footBoy, "RedFootBoy", true, {1, 0, -10});
            if (configure)
                configure();
        });
    }

    AIRailGatherer* Character(const SceneObject& body, const char* name, bool footBoy, Vec3 at) {
        SceneObject& o = Instantiate(body);
        o.SetParent(yard, false);
        o.SetName(name);
        o.SetPosition(at);
        AIRailGatherer& g = o.AddComponent<AIRailGatherer>();
        g.teamColor = TeamColor::Red;
        g.isFootBoy = footBoy;
        g.railsParent = o.Find("RailStack");
        g.railMask = LayerMask::Of({0, kRedLayer});
        return &g;
    }

    // While the yard is built: a spot of phase 1 that puts a rail at `at` when first run.
    static void Spot(TeamColor color, Vec3 at) {
        SceneObject& o = SceneObject::Create("Spot");
        o.SetPosition(at);
        RailSpawner& spot = o.AddComponent<RailSpawner>();
        spot.SetRailColorToSpawn(color);
        spot.phaseNo = 1;
    }
    // Later: a rail of the pool of `color` lying at `at`, gatherable at once.
    Rail& RailAt(TeamColor color, Vec3 at) { return SpawnRail(color, at); }

    void Step(int frames = 1) { engine.RunFrames(frames); }

    SceneObject* yard = nullptr;
    Cart* cart = nullptr;
    AIRailGatherer* redMiner = nullptr;
    AIRailGatherer* redFootBoy = nullptr;
};

TEST_F(AIRailGathererTest, WithNothingInRangeTheMinerGoesToGetInAndTheFootBoyStays) {
    Build();
    EXPECT_EQ(redMiner->aiState(), State::TravelingToCartToGetIn);
    EXPECT_EQ(redFootBoy->aiState(), State::None);
    // Asked to park when nothing is found, the foot boy idles.
    redFootBoy->StartGathering(true);
    EXPECT_EQ(redFootBoy->aiState(), State::Idle);
}

TEST_F(AIRailGathererTest, TheSearchPicksTheNearestRailItsMaskSeesAndHeadsForIt) {
    Build([] {
        Spot(TeamColor::Green, {1, 0.3f, -9});  // nearest, but on a layer it does not see
        Spot(TeamColor::Red, {6, 0.3f, -10});
        Spot(TeamColor::Red, {1, 0.3f, -5});   // the nearest Red rail to the foot boy
        Spot(TeamColor::Red, {30, 0.3f, 30});  // out of gatherRange
    });
    EXPECT_EQ(redFootBoy->aiState(), State::TravelingToRail);
    EXPECT_EQ(redFootBoy->nearestRailPos(), Vec3(1, 0.3f, -5));
    const float before = Vec3::Distance(redFootBoy->sceneObject().position(), {1, 0.3f, -5});
    Step(20);
    EXPECT_LT(Vec3::Distance(redFootBoy->sceneObject().position(), {1, 0.3f, -5}), before - 1.0f);
}

// A crowded yard, with more colliders in range than a small search would hold, looked at again
// once its rails rest: the search still finds the nearest, whatever order the physics lists them.
TEST_F(AIRailGathererTest, InACrowdedYardTheSearchStillFindsTheNearestRail) {
    const Vec3 nearest(2, 0.3f, -4);
    Build([&] {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 10; ++column)
                Spot(TeamColor::Red, {-8.0f + 1.6f * column, 0.3f, 4.0f + 1.6f * row});
        }
        Spot(TeamColor::Red, nearest);
    });
    Step(60);
    redFootBoy->sceneObject().SetPosition({1, 0, -10});
    redFootBoy->StartGathering(false);
    EXPECT_EQ(redFootBoy->nearestRailPos().x, nearest.x);
    EXPECT_EQ(redFootBoy->nearestRailPos().z, nearest.z);
}

TEST_F(AIRailGathererTest, TeamEventsMoveOnlyTheirOwnTeamAndFollowTheTransitionTable) {
    struct Case {
        const char* name;
        bool footBoy;
        int railsCarried;
        std::function<void()> raise;
        State expected;
    };
    const auto toCart = [](TeamColor team) {
        return [team] { EventManager::Get<AIToCart>()->Execute(team); };
    };
    const auto enough = [](TeamColor team) {
        return [team] {
            EventManager::Get<CartHasEnoughResourcesForAIToStartPushing>()->Execute(team);
        };
    };
    const auto minerThrew = [](TeamColor team) {
        return [team] { EventManager::Get<AITravelToCart>()->Execute(team); };
    };
    // Every case starts on the way to a far rail.
    const Case cases[] = {
        {"AIToCart of the own team", true, 0, toCart(TeamColor::Red),
         State::TravelingToCartToGetIn},
        {"AIToCart of another team", true, 0, toCart(TeamColor::Green), State::TravelingToRail},
        {"enough rails aboard calls the miner", false, 0, enough(TeamColor::Red),
         State::TravelingToCartToGetIn},
        {"enough rails aboard leaves the foot boy", true, 0, enough(TeamColor::Red),
         State::TravelingToRail},
        {"the miner's throw calls a foot boy with rails", true, 2, minerThrew(TeamColor::Red),
         State::TravelingToCart},
        {"the miner's throw leaves an empty-handed foot boy", true, 0, minerThrew(TeamColor::Red),
         State::TravelingToRail},
        {"another team's throw", true, 2, minerThrew(TeamColor::Green), State::TravelingToRail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build([&] {
            Spot(TeamColor::Red, {0, 0.3f, 25});
            for (int i = 0; i < c.railsCarried; ++i)
                Spot(TeamColor::Red, {1, 0.3f, -10});
        });
        Step(3);  // the foot boy picks up what lies under its feet
        ASSERT_EQ(redFootBoy->StackSize(), c.railsCarried);
        AIRailGatherer* g = c.footBoy ? redFootBoy : redMiner;
        ASSERT_EQ(g->aiState(), State::TravelingToRail);
        c.raise();
        EXPECT_EQ(g->aiState(), c.expected);
    }
}

TEST_F(AIRailGathererTest, AFullCharacterHeadsForTheCartAndIgnoresFurtherRails) {
    Build(
        [] {
            for (int i = 0; i < 5; ++i)
                Spot(TeamColor::Red, {1, 0.3f, -10 + 0.1f * static_cast<float>(i)});
        },
        [this] { redFootBoy->capacity = 3; });
    Step(3);
    EXPECT_EQ(redFootBoy->StackSize(), 3);
    EXPECT_EQ(redFootBoy->aiState(), State::TravelingToCart);
    Step(30);
    EXPECT_EQ(redFootBoy->StackSize(), 3);
}

TEST_F(AIRailGathererTest, AGateLetsAFullCharacterGatherWhatItAddsWithinTheMoment) {
    Build({}, [this] { redFootBoy->capacity = 2; });
    for (int i = 0; i < 2; ++i)
        RailAt(TeamColor::Red, redFootBoy->sceneObject().position() + Vec3(0, 0.3f, 0));
    Step(3);
    ASSERT_EQ(redFootBoy->StackSize(), 2);
    ASSERT_TRUE(redFootBoy->IsCapacityFull());
    redFootBoy->IncreaseStackByAmount(5);
    EXPECT_FALSE(redFootBoy->IsCapacityFull());
    Step(6);  // 0.1 s: the pooled rails appear inside the trigger and are gathered
    EXPECT_EQ(redFootBoy->StackSize(), 7);
    Step(12);
    EXPECT_TRUE(redFootBoy->IsCapacityFull());
}

TEST_F(AIRailGathererTest, TouchingTheCartUnloadsUnlessHeadingThereToGetIn) {
    Build({}, [this] { redFootBoy->capacity = 0; });
    // Capacity 0: the first rail touched sends it to the cart.
    RailAt(TeamColor::Red, redFootBoy->sceneObject().position() + Vec3(0, 0.3f, 0));
    Step(2);
    ASSERT_EQ(redFootBoy->aiState(), State::TravelingToCart);
    redFootBoy->sceneObject().SetPosition({0, 0, 0});
    Step(1);
    EXPECT_EQ(redFootBoy->aiState(), State::UnloadingAtCart);
    // Nothing to unload: the next frame's search sends it back to the rail it left.
    Step(1);
    EXPECT_EQ(redFootBoy->aiState(), State::TravelingToRail);

    // Heading there to get in, the contact puts it in instead.
    EventManager::Get<AIToCart>()->Execute(TeamColor::Red);
    ASSERT_EQ(redFootBoy->aiState(), State::TravelingToCartToGetIn);
    Step(2);
    EXPECT_EQ(redFootBoy->aiState(), State::InCart);
}

TEST_F(AIRailGathererTest, LeavingTheCartRestartsGatheringAfterTheJump) {
    Build();
    EventManager::Get<AIToCart>()->Execute(TeamColor::Red);
    redFootBoy->sceneObject().SetPosition({0, 0, 0});
    Step(2);
    ASSERT_EQ(redFootBoy->aiState(), State::InCart);
    redFootBoy->sceneObject().SetPosition({1, 0, -10});
    RailAt(TeamColor::Red, {1, 0.3f, -4});
    EventManager::Get<AILeaveCart>()->Execute(TeamColor::Red);
    Step(15);  // a quarter second: still jumping out
    EXPECT_EQ(redFootBoy->aiState(), State::InCart);
    Step(30);  // past EnterCartDuration (0.5 s)
    EXPECT_EQ(redFootBoy->aiState(), State::TravelingToRail);
}

TEST_F(AIRailGathererTest, PodiumRanksFollowTheWinnerAndTheSecondPlaceRule) {
    Build();
    struct Case {
        TeamColor winner;
        int rank;
    };
    // The only computer miner in the scene is Red, so Red is second when Blue wins.
    const Case cases[] = {{TeamColor::Red, 1}, {TeamColor::Blue, 2}, {TeamColor::Green, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(redMiner->PodiumRank(c.winner), c.rank) << static_cast<int>(c.winner);
    EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Red);
    EXPECT_EQ(redMiner->aiState(), State::Idle);
    EXPECT_EQ(redMiner->sceneObject().position(), Vec3(0, 0, 200));
    EXPECT_EQ(redFootBoy->sceneObject().position(), Vec3(1, 0, 201));
}

TEST_F(AIRailGathererTest, AStoppedGameAndAFallFreezeTheWalkAndKeySDropsEveryone) {
    Build([] { Spot(TeamColor::Red, {1, 0.3f, 10}); });
    ASSERT_EQ(redFootBoy->aiState(), State::TravelingToRail);
    platform.input.KeyDown(KeyCode::S).Wait(1).KeyUp(KeyCode::S);
    Step(1);
    EXPECT_TRUE(redFootBoy->fellDown);
    EXPECT_TRUE(redMiner->fellDown);
    Step(90);  // up again after the fall
    EXPECT_FALSE(redFootBoy->fellDown);
    EventManager::Get<StopGame>()->Execute();
    const Vec3 at = redFootBoy->sceneObject().position();
    Step(30);
    EXPECT_EQ(redFootBoy->sceneObject().position(), at);
}

TEST_F(AIRailGathererTest, AWalkWithoutHeadwayGivesUpInsteadOfFreezingTheRace) {
    Build([] {
        // A wall between the foot boy and the only rail.
        SceneObject& wall = SceneObject::Create("Wall");
        wall.SetPosition({1, 1, -7});
        wall.AddComponent<BoxCollider>().SetSize({20, 2, 0.5f});
        Spot(TeamColor::Red, {1, 0.3f, -4});
    });
    ASSERT_EQ(redFootBoy->aiState(), State::TravelingToRail);
    LogCapture log;
    Step(60 * 4);
    EXPECT_EQ(log.CountContaining("RedFootBoy: no way to the rail"), 1) << log.lines().size();
    EXPECT_NE(redFootBoy->aiState(), State::TravelingToRail);
}

TEST_F(AIRailGathererTest, ACharacterOutsideTheWorldIsPutBackBehindItsCart) {
    Build();
    redMiner->sceneObject().SetPosition({0, -150, 0});
    Step(1);
    EXPECT_EQ(redMiner->sceneObject().position(), Vec3(0, 0, -4));
}

}  // namespace
