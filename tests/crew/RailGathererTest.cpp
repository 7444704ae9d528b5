// The rail gatherer through real contacts: what it picks up, how its stack is laid out, the pace
// of its throws into the cart, fights between teams, getting up, gates and the podium.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/Multiplier.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/EventTrace.h"
#include "events/GameEvents.h"
#include "game/FinalStandings.h"
#include "game/Team.h"
#include "platform/Rendering.h"
#include "platform/headless/InputScript.h"
#include "rails/RailFixture.h"

namespace {

using vexoEventSystem::EventManager;

// Every event raised, as "name payload,payload".
class EventLogger : public vexoEventSystem::EventTraceSink {
public:
    // The logger hears events only between its construction and its destruction. The destructor
    // sets the sink to null instead of putting back an earlier one, so two loggers alive together
    // would disturb each other.
    EventLogger() { vexoEventSystem::EventTrace::SetSink(this); }
    ~EventLogger() override { vexoEventSystem::EventTrace::SetSink(nullptr); }
    // A copy's destructor would clear the sink while the original still needs it, hence no
    // copying.
    EventLogger(const EventLogger&) = delete;
    EventLogger& operator=(const EventLogger&) = delete;
    // Joins the values with commas: names as they are, floats through std::to_string and so with
    // six decimals (1.15 becomes "1.150000"), everything else as an integer. An event without
    // values gets an empty payload.
    void Raised(std::string_view name, const vexoEventSystem::TraceValue* values,
                int count) override {
        std::string payload;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                payload += ",";
            using Kind = vexoEventSystem::TraceValue::Kind;
            if (values[i].kind == Kind::Name)
                payload += std::string(values[i].name);
            else if (values[i].kind == Kind::Float)
                payload += std::to_string(values[i].number);
            else
                payload += std::to_string(values[i].integer);
        }
        names.emplace_back(name);
        payloads.push_back(payload);
    }
    // "*" accepts any payload. Any other text must equal the whole joined payload, so "Blue" does
    // not match an event that carries a second value after its colour.
    int Count(const std::string& name, const std::string& payload = "*") const {
        int n = 0;
        for (size_t i = 0; i < names.size(); ++i)
            n += names[i] == name && (payload == "*" || payloads[i] == payload) ? 1 : 0;
        return n;
    }
    // Gives the position of the first event with that name in the order they were raised, or -1 if
    // there was none. Since -1 sorts before every real index, check the count too before comparing
    // two positions.
    int IndexOf(const std::string& name) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    // Parallel lists: entry i of both belongs to the same event.
    std::vector<std::string> names, payloads;
};

class Gatherers : public RailFixture {
protected:
    Gatherers() { Load(); }

    // The yard of `team`, a root with a Team: the team's characters and cart are made in it.
    SceneObject& Yard(TeamColor team) {
        // A reference into the map: the first request for a team inserts a null pointer, and the
        // object made below is stored through the reference. Later requests return the same yard,
        // so a character and a cart of one team share a root.
        SceneObject*& yard = yards[team];
        if (yard == nullptr) {
            yard = &SceneObject::Create("Yard" + std::to_string(static_cast<int>(team)));
            yard->AddComponent<Team>();
        }
        return *yard;
    }
    std::map<TeamColor, SceneObject*> yards;

    // A character as the crew prefabs build it: a kinematic body with a trigger capsule and the
    // holder of its stack.
    RailGatherer& Character(const std::string& name, TeamColor team, Vec3 position,
                            const char* tag = "AI") {
        SceneObject& o = SceneObject::Create(name, &Yard(team));
        o.SetTag(tag);
        o.SetPosition(position);
        // Kinematic, so the character stays where a test puts it with SetPosition; the trigger
        // capsule reports the contacts. The capsule reaches from the feet at y = 0 up to y = 2 and
        // half a unit to each side.
        o.AddComponent<Rigidbody>().SetIsKinematic(true);
        CapsuleCollider& trigger = o.AddComponent<CapsuleCollider>();
        trigger.SetIsTrigger(true);
        trigger.SetRadius(0.5f);
        trigger.SetHeight(2.0f);
        trigger.SetCenter({0, 1, 0});
        SceneObject& stack = SceneObject::Create("RailStack");
        stack.SetParent(&o, false);
        stack.SetLocalPosition({0, 1.2f, -0.4f});
        // The fields are filled in after the component is added but before any frame runs. Tests
        // that need more, such as isMainPlayer or isFootBoy, set it on the returned gatherer
        // before their first RunFrames.
        RailGatherer& gatherer = o.AddComponent<RailGatherer>();
        gatherer.teamColor = team;
        gatherer.railsParent = &stack;
        gatherer.ease = AnimationCurve::Linear(0, 0, 1, 1);
        return gatherer;
    }

    // A gate as the gate prefab builds it: a trigger box tagged "Multiplier" with its label.
    Multiplier& Gate(Vec3 position, Multiplier::MultiplyType type, float amount) {
        SceneObject& o = SceneObject::Create("Gate");
        o.SetTag("Multiplier");
        o.SetPosition(position);
        // Relative to the gate the box spans x -1.5 to 1.5, y 0 to 3 and z -0.25 to 0.25. A
        // character standing on the gate's position is inside it, and one ten units before it is
        // well clear.
        BoxCollider& box = o.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize({3, 3, 0.5f});
        box.SetCenter({0, 1.5f, 0});
        SceneObject& label = SceneObject::Create("Label");
        label.SetParent(&o, false);
        Multiplier& gate = o.AddComponent<Multiplier>();
        gate.values._multiplyType = type;
        gate.values._amount = amount;
        gate._valueText = &label.AddComponent<TextLabel3D>();
        return gate;
    }

    // Gives the character `count` rails of its colour, picked up where it stands.
    void Stack(RailGatherer& gatherer, int count) {
        // Calls GatherRail directly, with no contact and no frame in between, so no game time
        // passes. The check below compares the whole stack with `count`, so the stack must be
        // empty beforehand. A failed check leaves only this helper; the test goes on.
        for (int i = 0; i < count; ++i)
            gatherer.GatherRail(SpawnRail(gatherer.teamColor, gatherer.sceneObject().position()));
        ASSERT_EQ(gatherer.StackSize(), count);
    }

    // The trigger spans x -1 to 1 and z -1.5 to 1.5 around the cart. The cart hangs under its
    // team's yard like the characters, and after the first frame a gatherer's TeamCart points to
    // it.
    Cart& TeamCart(TeamColor team, Vec3 position) {
        SceneObject& o = SceneObject::Create("Cart", &Yard(team));
        o.SetTag("Cart");
        o.SetPosition(position);
        BoxCollider& box = o.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize({2, 2, 3});
        box.SetCenter({0, 1, 0});
        SceneObject& pile = SceneObject::Create("RailPile");
        pile.SetParent(&o, false);
        Cart& cart = o.AddComponent<Cart>();
        cart.teamColor = team;
        cart.railStackParent = &pile;
        return cart;
    }
};

TEST_F(Gatherers, PickUpTheirOwnColourAndGreyButNeverAnotherTeamsRails) {
    struct Case {
        TeamColor rail;
        bool gathered;
    };
    const Case cases[] = {{TeamColor::Red, true},
                          {TeamColor::Grey, true},
                          {TeamColor::Green, false},
                          {TeamColor::Blue, false}};
    RailGatherer& red = Character("Red", TeamColor::Red, {0, 0, 0});
    engine.RunFrames(1);
    // Grows over the cases because the stack is never emptied: 1 after Red, 2 after Grey, and
    // still 2 after Green and Blue.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rail == TeamColor::Grey ? "Grey" : "coloured") + " rail " +
                     std::to_string(static_cast<int>(c.rail)));
        Rail* spawned = nullptr;
        if (c.rail == TeamColor::Grey) {
            // A Grey rail is a scattered one that has landed.
            spawned = &SpawnRail(TeamColor::Blue, {10, 0.3f, 0});
            // The rail has to be gathered before it is scattered. It then takes some frames to
            // land, and the loop waits for that with a limit of 600, so a rail that never becomes
            // collectable fails the colour check instead of hanging the test.
            ASSERT_TRUE(spawned->TryGather());
            spawned->RailScatter();
            for (int i = 0; i < 600 && spawned->railState != Rail::RailState::collectable; ++i)
                engine.RunFrames(1);
            ASSERT_EQ(spawned->teamColor, TeamColor::Grey);
        } else {
            spawned = &SpawnRail(c.rail, {10, 0.3f, 0});
        }
        Rail& rail = *spawned;
        // Puts the feet 0.3 below the rail, so that the rail lies inside the capsule. The pick-up
        // must come from this contact, not from a direct call.
        red.sceneObject().SetPosition(rail.sceneObject().position() - Vec3(0, 0.3f, 0));
        Seconds(0.2f);
        if (c.gathered)
            ++expected;
        EXPECT_EQ(red.StackSize(), expected);
        EXPECT_EQ(rail.railState,
                  c.gathered ? Rail::RailState::onPlayer : Rail::RailState::collectable);
        // Back to the origin before the next rail appears at x = 10, otherwise it would be touched
        // on spawning. The refused Green rail stays there, and the Blue case shows that neither of
        // them is taken.
        red.sceneObject().SetPosition({0, 0, 0});
        engine.RunFrames(1);
        if (c.gathered) {
            // A Grey rail takes the gatherer's colour; every gathered rail sits on the back.
            EXPECT_EQ(rail.teamColor, TeamColor::Red);
            EXPECT_EQ(rail.sceneObject().parent(), red.railsParent.get());
        }
    }
}

TEST_F(Gatherers, StackRailsInAColumnOrInColumnsGrowingBackwards) {
    RailGatherer& g = Character("Blue", TeamColor::Blue, {0, 0, 0});
    struct Case {
        bool backwards;
        int n;
        Vec3 position;
    };
    // Rails are 0.2 apart in height. Backwards, a column holds 15 and the next one starts 0.5
    // further back: n = 31 is two full columns and one rail, so z = -1.0 and y = 0.2. Without the
    // flag n = 15 simply goes on upwards to 3.0.
    const Case cases[] = {{false, 0, {0, 0, 0}},
                          {false, 15, {0, 3.0f, 0}},
                          {true, 14, {0, 2.8f, 0}},
                          {true, 15, {0, 0, -0.5f}},
                          {true, 31, {0, 0.2f, -1.0f}}};
    for (const Case& c : cases) {
        g.stackBackwardsCPI = c.backwards;
        const Vec3 p = g.StackPosition(c.n);
        EXPECT_NEAR(p.x, c.position.x, 1e-5f) << c.n;
        EXPECT_NEAR(p.y, c.position.y, 1e-5f) << c.n;
        EXPECT_NEAR(p.z, c.position.z, 1e-5f) << c.n;
    }

    // The stack counts a rail at once and the rail lands on its place, upright and full size.
    g.stackBackwardsCPI = false;
    engine.RunFrames(1);
    // Three rails take places 0 to 2, so the last one belongs at 2 * 0.2 = 0.4. The second that
    // follows gives it time to get there.
    Stack(g, 3);
    Seconds(1.0f);
    Rail& top = *g.GatheredRails.back();
    EXPECT_NEAR(top.sceneObject().localPosition().y, 0.4f, 1e-3f);
    EXPECT_NEAR(top.sceneObject().localScale().x, 1.0f, 1e-3f);
}

TEST_F(Gatherers, EmptyTheirStackIntoTheirCartOneRailPerIntervalLastGatheredFirst) {
    RailGatherer& g = Character("Blue", TeamColor::Blue, {0, 0, -10});
    Cart& cart = TeamCart(TeamColor::Blue, {0, 0, 0});
    engine.RunFrames(1);
    // The link to the cart is there after one frame, although the cart was made after the
    // gatherer.
    ASSERT_EQ(g.TeamCart.get(), &cart);
    Stack(g, 10);
    // Keeps the order of gathering, because GatheredRails shrinks with each throw.
    std::vector<Rail*> gathered;
    for (const Ref<Rail>& r : g.GatheredRails)
        gathered.push_back(r.get());

    // The gatherer was 10 units behind the cart while it stacked, outside the trigger. Throwing
    // starts only with this move.
    g.sceneObject().SetPosition({0, 0, 0});
    std::vector<Rail*> thrown;
    std::vector<float> times;
    for (int frame = 0; frame < 240 && g.StackSize() > 0; ++frame) {
        // The top rail is noted before the frame runs, since a throw during the frame removes it
        // from the list. The loop ends when the stack is empty or after 240 frames.
        Rail* top = g.GatheredRails.back().get();
        const int before = g.StackSize();
        engine.RunFrames(1);
        if (g.StackSize() < before) {
            ASSERT_EQ(g.StackSize(), before - 1) << "two throws in one frame";
            thrown.push_back(top);
            times.push_back(Time::time());
        }
    }
    ASSERT_EQ(thrown.size(), 10u);
    // Last gathered, first thrown: thrown[0] must be gathered[9], and thrown[9] must be
    // gathered[0].
    for (size_t i = 0; i < thrown.size(); ++i)
        EXPECT_EQ(thrown[i], gathered[gathered.size() - 1 - i]) << i;
    // Throws are at least 0.2 s apart. The small allowance covers float rounding in the difference
    // of two times.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.2f - 1e-4f) << i;
    // The stack loses a rail when it is thrown, but the last ones may still be in the air, so the
    // cart is counted a second later.
    Seconds(1.0f);
    EXPECT_EQ(cart.railCount(), 10);
}

TEST_F(Gatherers, TheSmallerStackFallsAndScattersGreyEqualStacksStand) {
    struct Case {
        int blue, red;
        bool blueFalls, redFalls;
    };
    // The last case shows that an empty stack is no protection: with 0 against 1 the empty-handed
    // character falls.
    const Case cases[] = {
        {3, 5, true, false}, {5, 3, false, true}, {4, 4, false, false}, {0, 1, true, false}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blue) + " against " + std::to_string(c.red));
        // Earlier characters are not removed, so each case gets its own place 20 units further on.
        x += 20;
        RailGatherer& blue = Character("Blue", TeamColor::Blue, {x, 0, 0}, "Player");
        RailGatherer& red = Character("Red", TeamColor::Red, {x, 0, 10});
        engine.RunFrames(1);
        Stack(blue, c.blue);
        Stack(red, c.red);
        std::vector<Rail*> blueRails;
        for (const Ref<Rail>& r : blue.GatheredRails)
            blueRails.push_back(r.get());
        Seconds(0.6f);

        // The capsules have a radius of 0.5 each and overlap when their centres are less than 1
        // apart; from 10 units away red comes to 0.5.
        red.sceneObject().SetPosition({x, 0, 0.5f});
        // Two frames are enough for the contact and few enough that the lost rails have not
        // landed: below they are already Grey, but in state none and not yet collectable.
        engine.RunFrames(2);
        EXPECT_EQ(blue.fellDown, c.blueFalls);
        EXPECT_EQ(red.fellDown, c.redFalls);
        EXPECT_EQ(blue.StackSize(), c.blueFalls ? 0 : c.blue);
        EXPECT_EQ(red.StackSize(), c.redFalls ? 0 : c.red);
        if (c.blueFalls) {
            for (Rail* r : blueRails) {
                EXPECT_EQ(r->teamColor, TeamColor::Grey);
                EXPECT_EQ(r->railState, Rail::RailState::none);
            }
        }
    }
}

TEST_F(Gatherers, AFallenCharacterLosesNothingMoreAndGetsUpAfterTheFallDuration) {
    RailGatherer& blue = Character("Blue", TeamColor::Blue, {0, 0, 0}, "Player");
    engine.RunFrames(1);
    Stack(blue, 2);
    blue.ScatterAllRails();
    ASSERT_TRUE(blue.fellDown);
    // Picked up again while lying (rails land in reach), a second fight takes nothing.
    Stack(blue, 1);
    blue.ScatterAllRails();
    EXPECT_EQ(blue.StackSize(), 1);

    // No frame has run since the first ScatterAllRails, so the fall is timed from here. The checks
    // sit 0.1 s before and 0.1 s after its end.
    const float fall = GameDataManager::Instance->CharacterFallDuration();
    Seconds(fall - 0.1f);
    EXPECT_TRUE(blue.fellDown);
    Seconds(0.2f);
    EXPECT_FALSE(blue.fellDown);
}

// Getting up hands the joystick back to the player, unless the game stopped during the fall
// (the end panel is up).
TEST_F(Gatherers, GettingUpHandsTheJoystickBackUnlessTheGameStoppedMeanwhile) {
    struct Case {
        const char* name;
        bool stopDuringFall;
        bool inputAfter;
    };
    // The order matters: StopGame is raised for good in the second case, so the one that needs a
    // running game comes first.
    const Case cases[] = {{"Playing", false, true}, {"Stopped", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand and not with Character(), which makes an active object. Here the movement
        // controller, the gatherer and their fields must all be in place before the object is
        // switched on.
        SceneObject& o = SceneObject::Create(c.name);
        o.SetActive(false);  // its components start once their fields are set
        o.SetTag("Player");
        o.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& movement = o.AddComponent<PlayerMovementControllerOmniDirectional>();
        SceneObject& stack = SceneObject::Create("RailStack");
        stack.SetParent(&o, false);
        RailGatherer& player = o.AddComponent<RailGatherer>();
        player.teamColor = TeamColor::Blue;
        player.isMainPlayer = true;
        player.railsParent = &stack;
        player.ease = AnimationCurve::Linear(0, 0, 1, 1);
        o.SetActive(true);
        engine.RunFrames(1);
        ASSERT_TRUE(movement.takingInput);

        Stack(player, 2);
        player.ScatterAllRails();
        ASSERT_TRUE(player.fellDown);
        // The fall takes the input away at once, before any frame runs, so the final check really
        // sees it handed back or withheld.
        EXPECT_FALSE(movement.takingInput);
        if (c.stopDuringFall)
            EventManager::Get<StopGame>()->Execute();
        Seconds(GameDataManager::Instance->CharacterFallDuration() + 0.2f);
        EXPECT_FALSE(player.fellDown);
        EXPECT_EQ(movement.takingInput, c.inputAfter);
    }
}

TEST_F(Gatherers, AGateResizesTheStackToItsTruncatedResult) {
    struct Case {
        Multiplier::MultiplyType type;
        float amount;
        int stack;
        int after;
    };
    using T = Multiplier::MultiplyType;
    // Results are cut down to whole rails and never go below zero: 5 / 2 = 2.5 leaves 2, 1 / 2 =
    // 0.5 leaves 0, and 2 - 3 = -1 leaves 0. Doubling an empty stack gives nothing.
    const Case cases[] = {
        {T::Multiplication, 2, 3, 6}, {T::Multiplication, 2, 0, 0}, {T::Increment, 5, 2, 7},
        {T::Decrement, 3, 5, 2},      {T::Decrement, 3, 2, 0},      {T::Division, 2, 5, 2},
        {T::Division, 2, 1, 0},       {T::Increment, 4, 3, 7},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " " + std::to_string(c.amount) +
                     " on " + std::to_string(c.stack));
        x += 20;
        RailGatherer& g = Character("Blue", TeamColor::Blue, {x, 0, 0}, "Player");
        Multiplier& gate = Gate({x, 0, 10}, c.type, c.amount);
        const Collider& box = *gate.sceneObject().GetComponent<Collider>();
        engine.RunFrames(1);
        Stack(g, c.stack);
        Seconds(0.6f);

        // Placed straight into the gate's box. A larger result needs new rails, which are gathered
        // over the following frames, so the size is read only after a second.
        g.sceneObject().SetPosition({x, 0, 10});
        Seconds(1.0f);  // pooled rails appear in reach and are gathered
        EXPECT_EQ(g.StackSize(), c.after);
        // The gate is marked used and its collider is switched off. The second visit below has to
        // leave the stack alone.
        EXPECT_TRUE(gate.used());
        EXPECT_FALSE(box.enabled());
        // Used once: walking through again changes nothing.
        g.sceneObject().SetPosition({x, 0, 0});
        Seconds(0.1f);
        g.sceneObject().SetPosition({x, 0, 10});
        Seconds(0.5f);
        EXPECT_EQ(g.StackSize(), c.after);
    }
}

TEST_F(Gatherers, TwoCharactersEnteringAGateInTheSameStepUseItOnce) {
    RailGatherer& first = Character("Miner", TeamColor::Blue, {0, 0, 0}, "Player");
    RailGatherer& second = Character("FootBoy", TeamColor::Blue, {1, 0, 0});
    // The box spans x -1 to 2, wide enough for both capsules, which together cover -0.5 to 1.5.
    // Both characters therefore touch the gate in the same step.
    Multiplier& gate = Gate({0.5f, 0, 10}, Multiplier::MultiplyType::Increment, 5);
    engine.RunFrames(1);
    Stack(first, 2);
    Stack(second, 3);
    Seconds(0.6f);
    // Counted after both stacks are made, so that their five rails are already included and the
    // difference at the end is the gate's work alone.
    const int lent = PoolOf(Pools::Types::RailBlue).lentOutCount();
    // Side by side through the gate, as a crew riding its cart through one.
    first.sceneObject().SetPosition({0, 0, 10});
    second.sceneObject().SetPosition({1, 0, 10});
    Seconds(1.0f);
    EXPECT_TRUE(gate.used());
    // Only the sum is checked, because either character may be the one that uses the gate.
    // Counting it twice would give 15 instead of 10.
    EXPECT_EQ(first.StackSize() + second.StackSize(), 2 + 3 + 5);
    EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), lent + 5);
}

TEST_F(Gatherers, GateResultsThatAreNotFiniteKeepTheStackValid) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float result;
        int size;
        int target;
    };
    // Finite results are truncated (2.9 to 2) and negative ones become 0. Infinities and NaN keep
    // the current size of 4. A result of 3.0e9 does not fit an int and is held at 100000.
    const Case cases[] = {{7.0f, 3, 7}, {2.9f, 5, 2}, {-3.0f, 2, 0},      {inf, 4, 4},
                          {-inf, 4, 4}, {nan, 4, 4},  {3.0e9f, 1, 100000}};
    for (const Case& c : cases)
        EXPECT_EQ(RailGatherer::GateTarget(c.result, c.size), c.target) << c.result;
}

TEST_F(Gatherers, GoToThePodiumFirstWhenTheirTeamWonSecondOtherwise) {
    SceneObject& podium = SceneObject::Create("Podium");
    std::vector<Ref<SceneObject>> places;
    // The places stand at x = 0, 4 and 8, all at z = 50, first place first.
    for (int i = 0; i < 3; ++i) {
        SceneObject& spot = SceneObject::Create("Place" + std::to_string(i + 1));
        spot.SetParent(&podium, false);
        spot.SetLocalPosition({static_cast<float>(i) * 4.0f, 0, 50});
        places.emplace_back(&spot);
    }
    podium.AddComponent<FinalStandings>().standingLocations = places;
    struct Case {
        TeamColor winner;
        float blueX, redX;
    };
    // The winner's team goes to x = 0 and the other to x = 4, whichever colour won. The foot boy
    // stands one unit beside and one behind its team's place, so with Red winning it is at x = 1,
    // z = 51.
    const Case cases[] = {{TeamColor::Blue, 0.0f, 4.0f}, {TeamColor::Red, 4.0f, 0.0f}};
    for (const Case& c : cases) {
        RailGatherer& blue = Character("Blue", TeamColor::Blue, {0, 0, 0}, "Player");
        RailGatherer& red = Character("Red", TeamColor::Red, {5, 0, 0});
        RailGatherer& redBoy = Character("RedBoy", TeamColor::Red, {8, 0, 0});
        redBoy.isFootBoy = true;
        engine.RunFrames(1);
        // The move happens within the event itself: the positions and the new parent are checked
        // without running a frame.
        EventManager::Get<GameFinishedATeamWon>()->Execute(c.winner);
        EXPECT_NEAR(blue.sceneObject().position().x, c.blueX, 1e-4f);
        EXPECT_NEAR(red.sceneObject().position().x, c.redX, 1e-4f);
        EXPECT_NEAR(redBoy.sceneObject().position().x, c.redX + 1.0f, 1e-4f);
        EXPECT_NEAR(redBoy.sceneObject().position().z, 51.0f, 1e-4f);
        EXPECT_EQ(blue.sceneObject().parent(), &podium);
        // The characters would also answer the next case's event, so they are destroyed, and a
        // frame runs before new ones are made.
        for (RailGatherer* g : {&blue, &red, &redBoy})
            Destroy(&g->sceneObject());
        engine.RunFrames(1);
    }
}

}  // namespace

namespace {

TEST_F(Gatherers, AFallUnderWayAtTheFinishLeavesTheCharacterOnItsPodiumSpot) {
    SceneObject& podium = SceneObject::Create("Podium");
    SceneObject& first = SceneObject::Create("Place1");
    first.SetParent(&podium, false);
    first.SetLocalPosition({0, 0, 50});
    podium.AddComponent<FinalStandings>().standingLocations = {Ref<SceneObject>(&first)};
    RailGatherer& blue = Character("Blue", TeamColor::Blue, {0, 0, 0}, "Player");
    engine.RunFrames(1);
    Stack(blue, 2);
    blue.ScatterAllRails();
    ASSERT_TRUE(blue.fellDown);
    Seconds(0.1f);
    // Raised 0.1 s into the fall. The character must be up as soon as the event returns, not when
    // the fall would have ended.
    EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Blue);
    EXPECT_FALSE(blue.fellDown);
    // Waits beyond the time at which the fall would have ended, so that a get-up step left over
    // from it would show by moving the character off its spot.
    Seconds(GameDataManager::Instance->CharacterFallDuration() + 0.5f);
    EXPECT_NEAR(Vec3::Distance(blue.sceneObject().position(), first.position()), 0.0f, 1e-3f);
}

TEST_F(Gatherers, GatheringAndHandingBackAllocateNothingOnceWarm) {
    RailGatherer& g = Character("Red", TeamColor::Red, {0, 0, 0});
    engine.RunFrames(1);
    std::vector<Rail*> rails;
    // Three units apart, so the capsule touches one rail at a time. Eighteen rails make three
    // cycles of six, and each cycle starts where the last one ended because its rails are used up.
    for (int i = 0; i < 18; ++i)
        rails.push_back(
            &SpawnRail(TeamColor::Red, {20.0f + 3.0f * static_cast<float>(i), 0.3f, 0}));
    Seconds(1.0f);
    // Six rails gathered one by one, landed on the stack, then handed back to their pool.
    auto cycle = [&](int first) {
        for (int i = first; i < first + 6; ++i) {
            g.sceneObject().SetPosition(rails[static_cast<size_t>(i)]->sceneObject().position() -
                                        Vec3(0, 0.3f, 0));
            engine.RunFrames(4);
        }
        Seconds(0.6f);
        EXPECT_EQ(g.StackSize(), 6);
        g.DecreaseStackByAmount(6);
        Seconds(0.5f);
    };
    // Warm: the first cycles grow the holders, pools, step lists and tween slots they need.
    cycle(0);
    cycle(6);
    // Taken after the two warming cycles, so the difference covers the third cycle alone:
    // gathering by contact, landing on the stack and handing back.
    const AllocationCount before = AllocationCounter::Snapshot();
    cycle(12);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
}

}  // namespace

namespace {

class GatherersAtTheCart : public Gatherers {
protected:
    // Runs after the base fixture has loaded and before the test body, so every entry and exit in
    // these tests takes half a second. The value goes in through the field reader, as it would
    // from a data file.
    GatherersAtTheCart() {
        for (GameDataManager* data : FindObjectsOfType<GameDataManager>()) {
            const nlohmann::ordered_json values = {{"enterCartDuration", 0.5}};
            FieldContext quiet;
            FieldsOf<GameDataManager>().Read(data, FieldNode(values), quiet);
        }
    }
    // Built after the base fixture, so events raised while that loads are not counted.
    EventLogger events;
};

TEST_F(GatherersAtTheCart, EnteringJumpsToTheSeatAndLeavingLandsBehindTheCart) {
    Cart& cart = TeamCart(TeamColor::Blue, {0, 0, 0});
    cart.sceneObject().AddComponent<CartAttachedPeopleController>().isAI = true;
    cart.localPosOfMinerOnCart = {0, 0.87f, 1.85f};
    // Five units to the side and outside the cart's trigger, so boarding comes only from the
    // direct call below.
    RailGatherer& miner = Character("Miner", TeamColor::Blue, {-5, 0, 0});
    miner.enterCartJumpPower = 1.5f;
    engine.RunFrames(1);

    // Being aboard, the new parent and both events are immediate. Only the jump to the seat takes
    // time, so the seat and the turn to 180 degrees are checked a second later.
    miner.EnterCart(cart.localPosOfMinerOnCart, true);
    EXPECT_TRUE(miner.inCart());
    EXPECT_EQ(miner.sceneObject().parent(), &cart.sceneObject());
    EXPECT_EQ(events.Count("AIToCart", "Blue"), 1);
    EXPECT_EQ(events.Count("CartEntered", "Blue"), 1);
    // A second entry while aboard does nothing.
    miner.EnterCart(cart.localPosOfMinerOnCart, true);
    EXPECT_EQ(events.Count("CartEntered"), 1);
    Seconds(1.0f);
    const Vec3 seat = miner.sceneObject().localPosition();
    EXPECT_NEAR((seat - cart.localPosOfMinerOnCart).magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(miner.sceneObject().localEulerAngles().y, 180.0f, 0.5f);

    // Another team's exit is not ours; our own lands 3.5 to the side, 2.5 behind.
    EventManager::Get<CartExited>()->Execute(TeamColor::Red, true);
    EXPECT_EQ(miner.sceneObject().parent(), &cart.sceneObject());
    EventManager::Get<CartExited>()->Execute(TeamColor::Blue, true);
    // Leaving takes the same half second as entering: at 0.3 s the miner still counts as aboard,
    // at 0.7 s it is out and has no parent. With the cart unturned at the origin, the landing
    // point is simply x = 3.5, z = -2.5.
    Seconds(0.3f);
    EXPECT_TRUE(miner.inCart()) << "still leaving";
    Seconds(0.4f);
    EXPECT_FALSE(miner.inCart());
    EXPECT_EQ(miner.sceneObject().parent(), nullptr);
    const Vec3 landed = miner.sceneObject().position();
    EXPECT_NEAR(landed.x, 3.5f, 1e-3f);
    EXPECT_NEAR(landed.z, -2.5f, 1e-3f);
}

TEST_F(GatherersAtTheCart, ATutorialPlayersFirstEntryRaisesTheTutorialEventsOnce) {
    Cart& cart = TeamCart(TeamColor::Blue, {0, 0, 0});
    cart.sceneObject().AddComponent<CartAttachedPeopleController>().isAI = true;
    RailGatherer& miner = Character("Miner", TeamColor::Blue, {-5, 0, 0}, "Player");
    miner.isMainPlayer = true;
    miner.isTutorial = true;
    engine.RunFrames(1);
    // The player's entry waits for rails in the cart.
    miner.EnterCart(cart.localPosOfMinerOnCart, true);
    EXPECT_FALSE(miner.inCart());
    // One rail is enough to let the player in. The second that follows gives it time to arrive.
    cart.ReceiveRail(SpawnRail(TeamColor::Blue, {0, 1, 0}));
    Seconds(1.0f);

    // Two full rides, each with time for the jump in and the jump out. CartEntered comes twice,
    // the tutorial events only on the first ride.
    for (int entry = 0; entry < 2; ++entry) {
        miner.EnterCart(cart.localPosOfMinerOnCart, true);
        ASSERT_TRUE(miner.inCart());
        Seconds(1.0f);
        EventManager::Get<CartExited>()->Execute(TeamColor::Blue, true);
        Seconds(1.0f);
    }
    EXPECT_EQ(events.Count("CartEntered"), 2);
    EXPECT_EQ(events.Count("TutorialWaitForArrow"), 1);
    EXPECT_EQ(events.Count("TutorialCartArrow"), 1);
    // A missing event would have index -1 and could pass this comparison; the two counts above
    // rule that out.
    EXPECT_LT(events.IndexOf("TutorialWaitForArrow"), events.IndexOf("TutorialCartArrow"));
    // The Blue team's block keeps it out for a while.
    EventManager::Get<BlueTeamCantEnterCart>()->Execute(1.15f);
    miner.EnterCart(cart.localPosOfMinerOnCart, true);
    EXPECT_FALSE(miner.inCart());
    // The block lasts 1.15 s, so the same call that was refused must work after 1.3 s.
    Seconds(1.3f);
    miner.EnterCart(cart.localPosOfMinerOnCart, true);
    EXPECT_TRUE(miner.inCart());
}

}  // namespace

namespace {

TEST_F(Gatherers, KeyAScattersThePlayersStackOnly) {
    RailGatherer& player = Character("Player", TeamColor::Blue, {0, 0, 0}, "Player");
    player.isMainPlayer = true;
    // Twenty units away, so that contact between the two cannot cause a fall. It has a stack of
    // its own but is not the main player, and the key must not touch it.
    RailGatherer& red = Character("Red", TeamColor::Red, {20, 0, 0});
    engine.RunFrames(1);
    Stack(player, 3);
    Stack(red, 3);
    std::string why;
    // Parse gives no script if the text is wrong and puts the reason in `why`, which the check
    // prints. Feeding it to the platform's input sends the key along the normal input path instead
    // of calling ScatterAllRails.
    std::optional<InputScript> script = InputScript::Parse("1 key A\n", &why);
    ASSERT_TRUE(script) << why;
    script->Feed(platform.input, 1.0 / 60.0, {540, 960});
    engine.RunFrames(2);
    EXPECT_EQ(player.StackSize(), 0);
    EXPECT_TRUE(player.fellDown);
    EXPECT_EQ(red.StackSize(), 3);
    EXPECT_FALSE(red.fellDown);
}

}  // namespace
