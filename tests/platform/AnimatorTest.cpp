/*
 * Steps an Animator through a small two-layer character controller and checks states, triggers,
 * timing and events. CharacterDesc describes the controller, AnimatorController::Create validates
 * it, and the fixture places an Animator using it on an object with listening components. Tests
 * set parameters or call Play, run frames of 0.1 s, then read the state and its normalised time,
 * where 1 is one full pass. Parameters act during the next frame, whereas Play takes effect at
 * once. Events reach components through AnimationEvents, where handlers are registered by
 * component type and event name.
 */
#include <gtest/gtest.h>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace {
// Counts the events it receives; registered for "OnJumpEnd" and "OnStep".
class EventCounter final : public Component {
    TL_COMPONENT(EventCounter)
    void OnJumpEnd() { ++jumpEnds; }
    void OnStep() { ++steps; }
    int jumpEnds = 0;
    int steps = 0;
};
// On the same object, registers nothing: must never be called.
class Bystander final : public Component {
    TL_COMPONENT(Bystander)
    void OnJumpEnd() { ++calls; }
    // The method has the same name as the event, so this stays 0 only if calls follow the
    // registration and not the name.
    int calls = 0;
};
// Plays another state from inside the event that ends the jump.
class Replayer final : public Component {
    TL_COMPONENT(Replayer)
    void OnJumpEnd() { GetComponent<Animator>()->Play("Wave"); }
};
// Registration happens while this constant is initialised, before any test runs. If the first call
// returned false the second would be skipped, so one test asserts the combined result.
const bool kRegistered =
    AnimationEvents::Register<EventCounter>("OnJumpEnd", &EventCounter::OnJumpEnd) &&
    AnimationEvents::Register<EventCounter>("OnStep", &EventCounter::OnStep);

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

// The shape of a character's animator: idle and run loops, a jump that ends by itself, and a
// second layer with the cart push.
AnimatorControllerDesc CharacterDesc() {
    // Built anew on each call, so a test can damage its copy without affecting the others.
    AnimatorControllerDesc d;
    d.name = "Character";
    // The last value is the starting one: the character begins grounded and with no speed.
    d.parameters = {{"Idle", Type::Trigger, 0},  {"Run", Type::Trigger, 0},
                    {"Jump", Type::Trigger, 0},  {"Wave", Type::Trigger, 0},
                    {"Grounded", Type::Bool, 1}, {"Speed", Type::Float, 0}};
    AnimatorLayerDesc base;
    base.name = "Base";
    base.defaultState = "Idle";
    // The second value is the length in seconds and the third says whether the state loops. Event
    // times are normalised: OnStep at 0.5 of a 0.5 s run falls at 0.25 s of each loop, and
    // OnJumpEnd at 1.0 falls at the very end of the jump.
    base.states = {{"Idle", 2.0f, true, 1.0f, {}},
                   {"Run", 0.5f, true, 1.0f, {{"OnStep", 0.5f}}},
                   {"Jump", 0.5f, false, 1.0f, {{"OnJumpEnd", 1.0f}}},
                   {"Wave", 1.0f, true, 1.0f, {}},
                   {"Fall", 1.0f, false, 1.0f, {}}};
    // An empty source means the transition can be taken from any state. The flag after the
    // conditions says whether to wait for the exit time that follows it, so the jump, having no
    // conditions, goes to Idle when it reaches 1.0.
    base.transitions = {
        {"", "Run", {{"Run", Mode::If, 0}}, false, 1.0f, false},
        {"", "Idle", {{"Idle", Mode::If, 0}}, false, 1.0f, false},
        {"Idle", "Jump", {{"Jump", Mode::If, 0}}, false, 1.0f, true},
        {"Run", "Jump", {{"Jump", Mode::If, 0}}, false, 1.0f, true},
        {"Jump", "Idle", {}, true, 1.0f, true},
        // Waits for the middle of an idle loop.
        {"Idle", "Wave", {{"Wave", Mode::If, 0}}, true, 0.5f, true},
        {"Run",
         "Fall",
         {{"Grounded", Mode::IfNot, 0}, {"Speed", Mode::Greater, 3.0f}},
         false,
         1.0f,
         true},
    };
    AnimatorLayerDesc cart;
    cart.name = "Cart";
    // This layer names no default state, so it starts in its first one, "Empty".
    cart.states = {{"Empty", 1.0f, true, 1.0f, {}}, {"CartPush", 2.0f, true, 1.0f, {}}};
    d.layers = {base, cart};
    return d;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        std::string error;
        // On bad data Create returns null and puts the reason into error, which the check below
        // prints.
        controller = AnimatorController::Create(CharacterDesc(), error);
        EXPECT_TRUE(controller) << error;
        engine.SetBuildList({{"Anim", [this] {
                                  // This runs when the scene is built, not when the list is set,
                                  // so the pointers are null until the Step in the constructor.
                                  // The scene owns the components, and the fixture only points at
                                  // them.
                                  SceneObject& o = SceneObject::Create("Miner");
                                  animator = &o.AddComponent<Animator>();
                                  animator->SetController(controller);
                                  counter = &o.AddComponent<EventCounter>();
                                  bystander = &o.AddComponent<Bystander>();
                              }}});
        engine.LoadScene(0);
        engine.Step(0.0);  // builds the scene without advancing time
    }
    std::string State(int layer = 0) const {
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(layer);
        // A layer that does not exist has no name, which is turned into an empty string here.
        return info.name ? *info.name : "";
    }
    // The whole part counts finished loops, so a looping state goes past 1: four full passes read
    // as 4.0.
    float Time(int layer = 0) const {
        return animator->GetCurrentAnimatorStateInfo(layer).normalizedTime;
    }
    // Frames of exactly 0.1 s keep the arithmetic readable.
    void Run(int frames) { engine.RunFrames(frames, 0.1); }

    std::shared_ptr<const AnimatorController> controller;
    Engine engine;
    Animator* animator = nullptr;
    EventCounter* counter = nullptr;
    Bystander* bystander = nullptr;
};
}  // namespace

TEST(AnimatorHash, IsStableAcrossRunsAndBuilds) {
    ASSERT_TRUE(kRegistered);
    // Ids may be stored in content; these values must never change.
    static_assert(Animator::StringToHash("Idle") == 1168775091);
    // Pinned like the value above, since any change to the hash would break stored ids.
    EXPECT_EQ(Animator::StringToHash("CartPush"), 1005709611);
    EXPECT_NE(Animator::StringToHash("Run"), Animator::StringToHash("run"));
}

TEST_F(AnimatorTest, StartsInTheDefaultStateOfEachLayer) {
    EXPECT_EQ(State(0), "Idle");
    EXPECT_EQ(State(1), "Empty");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).nameHash, Animator::StringToHash("Idle"));
    // The controller has layers 0 and 1 only. Asking for layer 2 gives an info without a name.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(2).name, nullptr);
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
    animator->SetTrigger("Run");
    // The frame that takes a transition enters the new state at time 0, so playback counts from
    // the next frame.
    Run(1);
    EXPECT_EQ(State(), "Run");
    EXPECT_FALSE(animator->GetTriggerSet(Animator::StringToHash("Run")));
    // Three frames are 0.3 s of a 0.5 s loop, or 0.6. A trigger that was still set would keep
    // restarting Run through the any-state transition, and the time would stay below 0.5.
    Run(3);
    EXPECT_EQ(State(), "Run");  // not restarted: the trigger is gone
    EXPECT_GT(Time(), 0.5f);

    animator->SetTrigger(Animator::StringToHash("Idle"));
    Run(1);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, TriggerWithoutATransitionFromHereWaitsUntilOneTakesIt) {
    animator->SetTrigger("Run");
    Run(1);
    animator->SetTrigger("Wave");  // only Idle leads to Wave
    Run(3);
    EXPECT_EQ(State(), "Run");
    // A trigger no transition can use stays set from frame to frame. ResetTrigger then withdraws
    // it by hand.
    EXPECT_TRUE(animator->GetTriggerSet(Animator::StringToHash("Wave")));
    animator->ResetTrigger("Wave");
    animator->SetTrigger("Idle");
    Run(10);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, EndOfStateEventCallsTheRegisteredOperationThenExitTimeLeaves) {
    animator->SetTrigger("Jump");
    Run(1);
    ASSERT_EQ(State(), "Jump");
    Run(4);  // 0.4 of 0.5 s
    EXPECT_EQ(counter->jumpEnds, 0);
    EXPECT_EQ(State(), "Jump");
    // The fifth frame after entering brings the jump to 0.5 s. Within that one frame the event
    // fires first and the exit-time transition then leads to Idle.
    Run(1);  // reaches the end
    EXPECT_EQ(counter->jumpEnds, 1);
    EXPECT_EQ(bystander->calls, 0);
    EXPECT_EQ(State(), "Idle");
    // Three more seconds in Idle show that the event does not fire again once the jump has been
    // left.
    Run(30);
    EXPECT_EQ(counter->jumpEnds, 1);
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventEveryLoop) {
    animator->SetTrigger("Run");
    Run(1);
    // The event falls at 0.25, 0.75, 1.25 and 1.75 s. The run ends at exactly four loops, before a
    // fifth event is due.
    Run(20);  // 2 s of a 0.5 s loop: the middle is passed four times
    EXPECT_EQ(counter->steps, 4);
    EXPECT_NEAR(Time(), 4.0f, 1e-4f);
}

TEST_F(AnimatorTest, ExitTimeBelowOneWaitsForThatPointOfTheLoop) {
    Run(12);  // idle at 0.6 of its 2 s loop
    // Set at 0.6, after the exit point of 0.5 has gone by, so the transition must wait for the
    // same point of the next loop. The frames below reach 0.95, then 1.4, then 1.55.
    animator->SetTrigger("Wave");
    Run(7);  // 0.95: not yet
    EXPECT_EQ(State(), "Idle");
    Run(9);  // 1.4
    EXPECT_EQ(State(), "Idle");
    Run(3);  // passes 1.5, the middle of the second loop
    EXPECT_EQ(State(), "Wave");
}

// Fall needs Grounded to be false and Speed above 3. Each step but the last breaks one of the two.
// Unlike triggers, both values are still there after the transition.
TEST_F(AnimatorTest, BoolAndFloatConditionsMustAllHold) {
    animator->SetTrigger("Run");
    Run(1);
    animator->SetFloat("Speed", 5.0f);
    Run(1);
    EXPECT_EQ(State(), "Run");  // still grounded
    animator->SetBool("Grounded", false);
    animator->SetFloat("Speed", 2.0f);
    Run(1);
    EXPECT_EQ(State(), "Run");  // too slow
    animator->SetFloat("Speed", 3.5f);
    Run(1);
    EXPECT_EQ(State(), "Fall");
    EXPECT_FALSE(animator->GetBool("Grounded"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 3.5f);
}

TEST_F(AnimatorTest, PlayGoesToAStateOnALayerFromANormalisedTime) {
    animator->Play("CartPush", 1, 0.25f);
    EXPECT_EQ(State(1), "CartPush");
    EXPECT_FLOAT_EQ(Time(1), 0.25f);
    EXPECT_EQ(State(0), "Idle");
    // 0.25 plus 0.5 s of a 2 s state, another 0.25, gives 0.5.
    Run(5);  // half a second of a 2 s state
    EXPECT_NEAR(Time(1), 0.5f, 1e-5f);

    animator->Play("CartPush", 1);  // already playing: continues
    EXPECT_NEAR(Time(1), 0.5f, 1e-5f);
    animator->Play("Run");  // layer -1: the first layer that has it
    EXPECT_EQ(State(0), "Run");
    EXPECT_EQ(Time(0), 0.0f);
    // Naming a time moves even a state that is already playing. The 1.0 is kept as given and not
    // wrapped round to 0.
    animator->Play("CartPush", 1, 1.0f);
    EXPECT_FLOAT_EQ(Time(1), 1.0f);
}

TEST_F(AnimatorTest, PlayOfAnUnknownStateWarnsAndChangesNothing) {
    LogCapture log;
    // Naming a layer limits the search to it, so the state on layer 1 is not used instead.
    animator->Play("CartPush", 0);  // lives on layer 1 only
    animator->Play("Swim");
    EXPECT_EQ(State(0), "Idle");
    EXPECT_EQ(log.CountContaining("no state \"CartPush\" in layer 0"), 1);
    EXPECT_EQ(log.CountContaining("no state \"Swim\""), 1);
}

TEST_F(AnimatorTest, SpeedScalesPlaybackOfEveryLayer) {
    animator->Play("CartPush", 1, 0.0f);
    struct Case {
        float speed;
        float expectedAfterHalfSecond;  // normalised time of the 2 s state
    };
    // Half a second of a 2 s state is 0.25 at normal speed, and the speed multiplies it: 0.4 gives
    // 0.1, and 0 holds the state still.
    const Case cases[] = {{1.0f, 0.25f}, {2.0f, 0.5f}, {0.4f, 0.1f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        animator->speed = c.speed;
        // The explicit 0 rewinds the state. Without it, Play would let the state continue from
        // where the previous case left it.
        animator->Play("CartPush", 1, 0.0f);
        Run(5);
        EXPECT_NEAR(Time(1), c.expectedAfterHalfSecond, 1e-5f) << "speed " << c.speed;
    }
}

TEST_F(AnimatorTest, UnknownTriggerWarnsOnceAndIsIgnored) {
    LogCapture log;
    // Three attempts must leave a single warning, so a mistake repeated every frame does not flood
    // the log.
    for (int i = 0; i < 3; ++i)
        animator->SetTrigger("Dance");
    Run(1);
    EXPECT_EQ(log.CountContaining("does not exist"), 1);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, EventHandlerMayChangeTheStateItIsCalledFrom) {
    // This adds a second handler for the same event name. EventCounter's own registration stays,
    // so its count still rises.
    AnimationEvents::Register<Replayer>("OnJumpEnd", &Replayer::OnJumpEnd);
    animator->sceneObject().AddComponent<Replayer>();
    animator->SetTrigger("Jump");
    // One frame enters the jump and five reach its end, where the handler plays Wave. The seventh
    // shows that Wave stays. Play ignores the exit time that the Idle to Wave transition would
    // wait for.
    Run(7);
    EXPECT_EQ(State(), "Wave");  // the exit-time transition to Idle did not run over it
    EXPECT_EQ(counter->jumpEnds, 1);
}

TEST(AnimatorControllerCreate, RejectsInconsistentDataNamingTheField) {
    struct Case {
        const char* what;
        void (*breakIt)(AnimatorControllerDesc&);
        // Only a part of the message has to match, so some cases give just the path of the field.
        const char* error;
    };
    // The indices point into CharacterDesc: transitions[4] is Jump to Idle, which has no
    // conditions, so without its exit time nothing would say when to take it. states[2] is Jump,
    // whose event moves past the end of the state.
    const Case cases[] = {
        {"unknown target", [](AnimatorControllerDesc& d) { d.layers[0].transitions[0].to = "Jmp"; },
         "layers[0].transitions[0].to: no state \"Jmp\""},
        {"unknown source", [](AnimatorControllerDesc& d) { d.layers[0].transitions[2].from = "X"; },
         "layers[0].transitions[2].from: no state \"X\""},
        {"unknown parameter",
         [](AnimatorControllerDesc& d) {
             d.layers[0].transitions[1].conditions[0].parameter = "Id";
         },
         "layers[0].transitions[1].conditions[0].parameter: no parameter \"Id\""},
        {"never leaves",
         [](AnimatorControllerDesc& d) { d.layers[0].transitions[4].hasExitTime = false; },
         "layers[0].transitions[4].conditions: a transition without an exit time needs a "
         "condition"},
        {"duplicate state", [](AnimatorControllerDesc& d) { d.layers[1].states[1].name = "Empty"; },
         "layers[1].states[1].name: \"Empty\" appears twice"},
        {"negative length", [](AnimatorControllerDesc& d) { d.layers[0].states[0].length = -1; },
         "layers[0].states[0].length"},
        {"bad default", [](AnimatorControllerDesc& d) { d.layers[0].defaultState = "Sleep"; },
         "layers[0].defaultState: no state \"Sleep\""},
        {"mode of another type",
         [](AnimatorControllerDesc& d) {
             // Run is a trigger, and comparing by size does not fit that type.
             d.layers[0].transitions[0].conditions[0].mode = Mode::Greater;
         },
         "layers[0].transitions[0].conditions[0].mode"},
        {"event outside the state",
         [](AnimatorControllerDesc& d) { d.layers[0].states[2].events[0].normalizedTime = 1.5f; },
         "layers[0].states[2].events[0].normalizedTime"},
        {"no layers", [](AnimatorControllerDesc& d) { d.layers.clear(); }, "layers: "},
    };
    for (const Case& c : cases) {
        // A fresh description for every case means each error comes from that case's one change.
        AnimatorControllerDesc d = CharacterDesc();
        c.breakIt(d);
        std::string error;
        EXPECT_EQ(AnimatorController::Create(d, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AnimationEventsSend, CallsEveryRegisteredComponentAndCountsThem) {
    Engine engine;
    engine.SetBuildList({{"S", [] {}}});
    engine.LoadScene(0);
    // The empty scene must be running before an object can be created outside a scene builder.
    engine.RunFrames(1);
    SceneObject& o = SceneObject::Create("O");
    auto& a = o.AddComponent<EventCounter>();
    auto& b = o.AddComponent<EventCounter>();
    auto& bystander = o.AddComponent<Bystander>();
    // The result counts the handlers called: one for each of the two counters, even though they
    // share an object, and none for the bystander.
    EXPECT_EQ(AnimationEvents::Send(o, "OnJumpEnd"), 2);
    EXPECT_EQ(AnimationEvents::Send(o, "OnLand"), 0);
    EXPECT_EQ(a.jumpEnds, 1);
    EXPECT_EQ(b.jumpEnds, 1);
    EXPECT_EQ(bystander.calls, 0);
}

// The original is partway through Run when it is copied. The copy shares the same controller
// object but not the playback, so it begins in Idle at 0.
TEST_F(AnimatorTest, CopyStartsFromTheDefaultsWithTheSameController) {
    animator->Play("Run");
    Run(2);
    SceneObject& copy = Instantiate(animator->sceneObject());
    const Animator* copied = copy.GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->controller(), controller);
    const AnimatorStateInfo info = copied->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_EQ(info.normalizedTime, 0.0f);
}
