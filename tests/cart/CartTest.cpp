// The shipped cart's pile: rails thrown in fly to the slots of a two-column pile (quick throws
// get different slots), join the stack when they land, and raise the enough-rails and empty
// events at the right counts; the player's cart refuses entry while its pile is empty and pulses
// its label; a computer team's cart never does.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"
#include "cart/Cart.h"
#include "crew/RailGatherer.h"
#include "game/Team.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "rails/RailFixture.h"

namespace {

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

// The events a cart raises, with the pile's count at the moment of each raise.
struct CartEvents {
    CartEvents() {
        EventManager::Get<CartEmpty>()->AddListener(Handler<TeamColor>(this, &CartEvents::Empty));
        EventManager::Get<CartHasEnoughResourcesForAIToStartPushing>()->AddListener(
            Handler<TeamColor>(this, &CartEvents::Enough));
    }
    ~CartEvents() {
        EventManager::Get<CartEmpty>()->RemoveListener(
            Handler<TeamColor>(this, &CartEvents::Empty));
        EventManager::Get<CartHasEnoughResourcesForAIToStartPushing>()->RemoveListener(
            Handler<TeamColor>(this, &CartEvents::Enough));
    }
    void Empty(TeamColor color) {
        empty.push_back(cart->railCount());
        colors.push_back(color);
    }
    void Enough(TeamColor color) {
        enough.push_back(cart->railCount());
        colors.push_back(color);
    }
    Cart* cart = nullptr;
    std::vector<int> empty;   // pile count when CartEmpty was raised
    std::vector<int> enough;  // pile count when the enough-rails event was raised
    std::vector<TeamColor> colors;
};

class CartTest : public RailFixture {
protected:
    void Place(TeamColor team = TeamColor::Blue) {
        SceneObject* prefab = &Prefab("prefabs/cart/cart.json");
        Load([&] {
            SceneObject& object = Instantiate(*prefab, Vec3(0, 0, 5), Quat::identity());
            cart = object.GetComponent<Cart>();
            cart->teamColor = team;
            arrow = &SceneObject::Create("Arrow", &object);
            arrow->SetActive(false);
            cart->tutorialArrow = arrow;
        });
        ASSERT_NE(cart, nullptr);
        // Three landed rails are enough for a computer crew to push.
        const nlohmann::ordered_json values = {{"minerRailsNeededToStartMovingCart", 3}};
        FieldContext quiet;
        FieldsOf<GameDataManager>().Read(GameDataManager::Instance.get(), FieldNode(values), quiet);
        events.cart = cart;
    }
    // A gathered rail of the team, thrown into the cart.
    Rail& Throw() {
        Rail& rail = SpawnRail(cart->teamColor, Vec3(3, 1, 0));
        EXPECT_TRUE(rail.TryGather());
        cart->ReceiveRail(rail);
        return rail;
    }
    Vec3 Slot(int n) const {
        Vec3 slot = cart->firstRailLocationOffset;
        slot.y += cart->heightDifference * static_cast<float>((n - 1) / 2);
        if (n % 2 == 0)
            slot.z += cart->widthDifference;
        return slot;
    }
    SceneObject& Label() const { return *cart->emptyText.get(); }

    Cart* cart = nullptr;
    SceneObject* arrow = nullptr;
    CartEvents events;
};

TEST_F(CartTest, QuickThrowsFlyToTheirOwnSlotsOfTheTwoColumnPile) {
    Place();
    // Rails 1 and 2 side by side at the bottom, 3 and 4 a row higher, 5 above the first.
    const Vec3 f = cart->firstRailLocationOffset;
    const float h = cart->heightDifference;
    const float w = cart->widthDifference;
    const Vec3 expected[] = {f, f + Vec3(0, 0, w), f + Vec3(0, h, 0), f + Vec3(0, h, w),
                             f + Vec3(0, 2 * h, 0)};
    std::vector<Rail*> rails;
    for (int i = 0; i < 5; ++i)
        rails.push_back(&Throw());  // all in the air at once
    EXPECT_EQ(cart->railsInTheAirCount(), 5);
    EXPECT_TRUE(cart->IsRailStackEmpty());  // rails in the air are not the pile
    Seconds(cart->animationDuration + 0.1f);
    EXPECT_EQ(cart->railsInTheAirCount(), 0);
    EXPECT_EQ(cart->railCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        SceneObject& o = rails[static_cast<size_t>(i)]->sceneObject();
        EXPECT_EQ(o.parent(), cart->railStackParent.get());
        const Vec3 p = o.localPosition();
        EXPECT_NEAR(p.x, expected[i].x, 1e-4f);
        EXPECT_NEAR(p.y, expected[i].y, 1e-4f);
        EXPECT_NEAR(p.z, expected[i].z, 1e-4f);
        EXPECT_NEAR(Quat::Angle(o.localRotation(), Quat::identity()), 0.0f, 0.1f);
    }
    // Popping takes the last landed rail; the next throw reuses the slot of the new count.
    EXPECT_EQ(cart->GetTopRailInStack(), rails[4]);
    Rail& again = Throw();
    Seconds(cart->animationDuration + 0.1f);
    EXPECT_NEAR((again.sceneObject().localPosition() - Slot(5)).magnitude(), 0.0f, 1e-4f);
}

TEST_F(CartTest, ALongPileBuildsWithoutAllocating) {
    Place();
    // Every rail lent out once (the rails' own lists have grown), and the first few landed.
    PoolManager::ObjectPool& pool = PoolOf(Pools::Types::RailBlue);
    pool.GrowTo(60);
    std::vector<SceneObject*> lent;
    for (int i = 0; i < 60; ++i)
        lent.push_back(PoolManager::Instance->Spawn(Pools::Types::RailBlue));
    for (SceneObject* o : lent)
        PoolManager::Instance->Despawn(Pools::Types::RailBlue, o);
    for (int i = 0; i < 5; ++i)
        Throw();
    Seconds(cart->animationDuration + 0.5f);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (int i = 0; i < 55; ++i) {
        Throw();
        engine.RunFrames(1);
    }
    Seconds(cart->animationDuration + 0.5f);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
    EXPECT_EQ(cart->railCount(), 60);
}

TEST_F(CartTest, TheEnoughAndEmptyEventsComeAtTheirCounts) {
    Place(TeamColor::Red);
    // Landings one by one: the third raises "enough", the fourth does not.
    for (int i = 0; i < 4; ++i) {
        Throw();
        Seconds(cart->animationDuration + 0.1f);
    }
    EXPECT_EQ(events.enough, std::vector<int>({3}));
    // Down to 2 and back up to 3: raised again.
    cart->GetTopRailInStack();
    cart->GetTopRailInStack();
    Throw();
    Seconds(cart->animationDuration + 0.1f);
    EXPECT_EQ(events.enough, std::vector<int>({3, 3}));
    EXPECT_TRUE(events.empty.empty());
    // CartEmpty comes before the last rail leaves the pile.
    while (!cart->IsRailStackEmpty())
        EXPECT_NE(cart->GetTopRailInStack(), nullptr);
    EXPECT_EQ(events.empty, std::vector<int>({1}));
    for (TeamColor color : events.colors)
        EXPECT_EQ(color, TeamColor::Red);
    // Taking from an empty pile is a caller's fault: refused, logged, nothing raised.
    EXPECT_EQ(cart->GetTopRailInStack(), nullptr);
    EXPECT_EQ(events.empty.size(), 1u);
}

TEST_F(CartTest, ThePlayersCartRefusesEntryWhileItsPileIsEmpty) {
    Place(TeamColor::Blue);
    // From the start: label shown, entry refused.
    EXPECT_TRUE(Label().activeSelf());
    EXPECT_FALSE(cart->TryCartEntry());
    Throw();
    Seconds(0.2f);
    EXPECT_FALSE(cart->TryCartEntry());  // still in the air
    Seconds(cart->animationDuration);
    EXPECT_FALSE(Label().activeSelf());
    EXPECT_TRUE(cart->TryCartEntry());
    // The last rail laid: empty again.
    cart->GetTopRailInStack();
    EXPECT_TRUE(Label().activeSelf());
    EXPECT_FALSE(cart->TryCartEntry());
    EXPECT_EQ(events.empty, std::vector<int>({1}));
    // A phase transition hides the label without opening the cart.
    cart->HideEmptyText();
    EXPECT_FALSE(Label().activeSelf());
    EXPECT_FALSE(cart->TryCartEntry());
}

TEST_F(CartTest, RefusedRequestsPulseTheLabelOnlyWhenNoPulseIsRunning) {
    Place(TeamColor::Blue);
    const Vec3 rest = Label().localScale();
    // The first run started a pulse of 4 x 0.25 s; a request during it does not restart it.
    Seconds(0.3f);
    EXPECT_GT(Label().localScale().x, rest.x);
    EXPECT_FALSE(cart->TryCartEntry());
    Seconds(0.75f);  // 1.05 s since the first pulse began: it is over, at rest
    EXPECT_NEAR(Label().localScale().x, rest.x, 1e-4f);
    // The first request after a finished pulse starts the next one.
    EXPECT_FALSE(cart->TryCartEntry());
    Seconds(0.25f);
    EXPECT_NEAR(Label().localScale().x, rest.x + 0.1f, 0.01f);
    Seconds(1.0f);
    EXPECT_NEAR(Label().localScale().x, rest.x, 1e-4f);
}

TEST_F(CartTest, AComputerCartNeverShowsTheLabelNorLetsAnyoneIn) {
    Place(TeamColor::Green);
    EXPECT_FALSE(Label().activeSelf());
    EXPECT_FALSE(cart->TryCartEntry());
    Throw();
    Seconds(cart->animationDuration + 0.1f);
    EXPECT_FALSE(cart->TryCartEntry());
    cart->GetTopRailInStack();
    EXPECT_FALSE(Label().activeSelf());
}

// The arrow is set from the player's load, not flipped: each raise of the event leaves it as the
// miner's stack says (on from tutorialGatherAmount rails, past it too), however often it comes.
TEST_F(CartTest, TheTutorialEventSetsTheArrowFromThePlayersLoadAndAMissingArrowIsANoOp) {
    Place();
    SceneObject& minerObject = SceneObject::Create("Miner");
    RailGatherer& miner = minerObject.AddComponent<RailGatherer>();
    miner.teamColor = TeamColor::Blue;
    miner.isMainPlayer = true;
    miner.tutorialGatherAmount = 3;
    SceneObject& teamObject = SceneObject::Create("BlueTeam");
    teamObject.AddComponent<Team>().members = {&cart->sceneObject(), &minerObject};
    Seconds(0.1f);
    struct Case {
        int stack;
        bool shown;
    };
    for (const Case c : {Case{2, false}, Case{3, true}, Case{5, true}, Case{0, false}}) {
        SCOPED_TRACE(c.stack);
        miner.GatheredRails.clear();
        for (int i = 0; i < c.stack; ++i)
            miner.GatheredRails.emplace_back(&SpawnRail(TeamColor::Blue, Vec3(3, 1, 0)));
        for (int raise = 0; raise < 2; ++raise) {
            EventManager::Get<TutorialCartArrow>()->Execute();
            EXPECT_EQ(arrow->activeSelf(), c.shown) << "raise " << raise;
        }
    }
    miner.GatheredRails.clear();
    cart->tutorialArrow = nullptr;
    EventManager::Get<TutorialCartArrow>()->Execute();
    EXPECT_FALSE(arrow->activeSelf());
}

}  // namespace
