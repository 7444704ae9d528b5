// The characters' animation front on the shipped miner and foot boy: each operation reaches its
// state, the cart push plays on layer 1 at a chosen point, the speed follows, the end of a throw
// reaches the crew of the cart the foot boy rides; and the content check that refuses a
// character whose animator lacks what the game fires.
#include <gtest/gtest.h>

#include "ShippedContent.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "crew/AnimationsHandler.h"
#include "platform/Animation.h"
#include "platform/Log.h"

namespace {

using Crew = CartAttachedPeopleController::CartPeopleState;

// Plays the shipped characters' animations and reads back the state each layer is in, then runs
// the content check on animators built in code. Tests of the first fixture stage a prefab, call an
// operation of its AnimationsHandler, let time pass and compare state names; one also seats the
// foot boy on a cart to follow the end of a throw to the crew. The second fixture starts from a
// description that passes, removes or alters one thing, and expects a single error that names the
// animator.
class AnimationsHandlerTest : public ShippedContent {
protected:
    // A state without a name reads as an empty string, so a comparison fails plainly where a null
    // pointer would be dereferenced.
    std::string State(int layer = 0) const {
        const AnimatorStateInfo info = handler->animator()->GetCurrentAnimatorStateInfo(layer);
        return info.name ? *info.name : "";
    }
    // ASSERT leaves only this helper, not the test that called it. Each call points handler at the
    // newly spawned character.
    void Place(const char* prefab) {
        Stage([&] { handler = Spawn(prefab).GetComponent<AnimationsHandler>(); });
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->animator(), nullptr);
    }
    AnimationsHandler* handler = nullptr;
};

// The cases run in sequence on one character, so each operation must also work from the state the
// previous one left, such as Run straight out of FallDown.
TEST_F(AnimationsHandlerTest, EveryOperationReachesItsStateOnBothCharacters) {
    struct Case {
        void (*operation)(AnimationsHandler&);
        const char* state;
    };
    const Case cases[] = {
        {[](AnimationsHandler& h) { h.ToRun(); }, "Run"},
        {[](AnimationsHandler& h) { h.ToIdle(); }, "Idle"},
        {[](AnimationsHandler& h) { h.ToCartPush(); }, "CartPush"},
        {[](AnimationsHandler& h) { h.ToJump(); }, "Jump"},
        {[](AnimationsHandler& h) { h.ToCartFly(); }, "CartFly"},
        {[](AnimationsHandler& h) { h.ToThrowRail(); }, "ThrowRail"},
        {[](AnimationsHandler& h) { h.ToFallDownBackwards(); }, "FallBackwards"},
        {[](AnimationsHandler& h) { h.ToFallDown(); }, "FallDown"},
        {[](AnimationsHandler& h) { h.ToRun(); }, "Run"},  // and up again after a fall
    };
    for (const char* prefab : {"prefabs/crew/miner.json", "prefabs/crew/footboy.json"}) {
        SCOPED_TRACE(prefab);
        Place(prefab);
        EXPECT_EQ(State(), "Idle");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.state);
            c.operation(*handler);
            // One frame lets the animator act on the fired trigger before its state is read.
            Seconds(1.0f / 60.0f);
            EXPECT_EQ(State(), c.state);
        }
    }
}

TEST_F(AnimationsHandlerTest, FiringTheStatePlayingRestartsItAndLeavesNoTriggerBehind) {
    Place("prefabs/crew/miner.json");
    handler->ToRun();
    Seconds(0.3f);
    handler->ToRun();
    Seconds(1.0f / 60.0f);
    // After 0.3 s of running and a second ToRun, one more frame leaves the time near zero only if
    // the state started over.
    EXPECT_LT(handler->animator()->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
    EXPECT_FALSE(handler->animator()->GetTriggerSet(AnimationsHandler::Run));
    handler->ToJump();  // ends by itself and goes to Idle, not back to a stale Run
    // Long enough for the jump to end. A Run trigger still set would pull the character into Run
    // here.
    Seconds(0.7f);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimationsHandlerTest, TheCartPushPlaysOnLayerOneFromAPointAndTheSpeedFollows) {
    Place("prefabs/crew/miner.json");
    EXPECT_EQ(State(1), "None");
    handler->ToCartPush(0.5f);
    // Read with no frame in between: given a point, the push starts at once, on layer 1. Without
    // an argument, ToCartPush changes layer 0, as the table of operations above shows.
    EXPECT_EQ(State(1), "CartPush");
    EXPECT_FLOAT_EQ(handler->animator()->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.5f);
    EXPECT_EQ(State(0), "Idle");  // the legs keep their own state

    handler->SetAnimatorSpeed(0.0f);
    Seconds(1.0f);
    // A whole second at speed 0 must not move the push from its halfway point.
    EXPECT_FLOAT_EQ(handler->animator()->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.5f);
    handler->SetAnimatorSpeed(2.0f);
    EXPECT_FLOAT_EQ(handler->animator()->speed, 2.0f);
    // From 0.5 of 0.9 s, 0.45 s are left, which take 0.225 s at double speed. At normal speed the
    // push would still be playing after 0.3 s, so this also proves that the speed counts.
    Seconds(0.3f);  // the push (0.9 s) ends at double speed and the layer rests again
    EXPECT_EQ(State(1), "None");
}

TEST_F(AnimationsHandlerTest, TheEndOfTheFootBoysThrowReachesTheCrewOfItsCart) {
    CartAttachedPeopleController* crew = nullptr;
    LogCapture log;
    Stage([&] {
        SceneObject& cart = Spawn("prefabs/cart/cart.json");
        crew = cart.GetComponent<CartAttachedPeopleController>();
        SceneObject& footBoy = Spawn("prefabs/crew/footboy.json");
        footBoy.SetParent(&cart, false);
        footBoy.SetLocalPosition(cart.GetComponent<Cart>()->GetFootBoyPos());
        handler = footBoy.GetComponent<AnimationsHandler>();
    });
    // A long throw time: only the animation's event can end this throw early.
    crew->railThrowAnimationTime = 5.0f;
    // Two calls are needed: this one puts the crew in SettingRail, the next plays the throw whose
    // end releases it. At 0.3 s the throw still runs; at 0.6 s it is over, far short of the crew's
    // own 5 s.
    crew->SetRailAnimations();
    handler->ToThrowRail();
    Seconds(0.3f);
    EXPECT_EQ(crew->cartPeopleState, Crew::SettingRail);
    Seconds(0.3f);  // the throw (0.5 s) has ended
    EXPECT_EQ(crew->cartPeopleState, Crew::BothAttachedAndPushing);
    EXPECT_EQ(State(), "CartPush");

    // On foot the event reaches nobody and changes nothing; it is not an unanswered event.
    handler->sceneObject().SetParent(nullptr);
    // The crew is set waiting again, so an event that still reached it would show as a change of
    // state.
    crew->SetRailAnimations();
    handler->ToThrowRail();
    Seconds(0.6f);
    EXPECT_EQ(crew->cartPeopleState, Crew::SettingRail);
    EXPECT_EQ(log.CountContaining("no receiver"), 0);
}

// A character made in code whose animator lacks one thing the game fires.
class AnimatorContractTest : public ::testing::Test {
protected:
    // The smallest description the check accepts. Parameters and transitions are filled in the
    // same loop, so one index means the same trigger in both lists, from Idle at 0 to FallDown at
    // 7. The cases below erase by these indices, so a change of order here must be carried over
    // there.
    static AnimatorControllerDesc Complete() {
        AnimatorControllerDesc d;
        AnimatorLayerDesc base;
        base.states = {{"Idle", 1, true, 1, {}}};
        for (const char* t : {"Idle", "Run", "CartPush", "Jump", "CartFly", "ThrowRail",
                              "FallBackwards", "FallDown"}) {
            d.parameters.push_back({t, AnimatorParameterType::Trigger, 0});
            // Every trigger leads to Idle, because the check asks whether a transition tests the
            // trigger, not which state it reaches.
            base.transitions.push_back(
                {"", "Idle", {{t, AnimatorConditionMode::If, 0}}, false, 1, true});
        }
        AnimatorLayerDesc cart;
        cart.states = {{"None", 1, true, 1, {}}, {"CartPush", 1, false, 1, {}}};
        d.layers = {base, cart};
        return d;
    }
    std::vector<ContentError> Check(const AnimatorControllerDesc& desc, bool withAnimator = true) {
        std::vector<ContentError> errors;
        // The callback holds references to desc and errors, which live only as long as this call,
        // so the scene has to be built before Check returns.
        engine.SetBuildList({{"S", [&] {
                                  SceneObject& root = SceneObject::Create("Miner");
                                  // The animator sits on a child of the handler's object, which
                                  // lets the tests tell the path of the animator, Miner/Model,
                                  // from that of the handler, Miner.
                                  SceneObject& model = SceneObject::Create("Model", &root);
                                  if (withAnimator) {
                                      std::string error;
                                      auto c = AnimatorController::Create(desc, error);
                                      // Reports a description that the controller itself refuses,
                                      // so such a case is not mistaken for a finding of
                                      // CheckContent.
                                      EXPECT_TRUE(c) << error;
                                      model.AddComponent<Animator>().SetController(c);
                                  }
                                  AnimationsHandler& h = root.AddComponent<AnimationsHandler>();
                                  FieldContext context("miner.json");
                                  context.SetObjectPath("Miner");
                                  h.CheckContent(context);
                                  errors = context.errors();
                              }}});
        engine.LoadScene(0);
        engine.Step(0.0);
        return errors;
    }
    Engine engine;
};

TEST_F(AnimatorContractTest, AMissingTriggerOrCartPushStateNamesTheAnimatorAndItsField) {
    EXPECT_TRUE(Check(Complete()).empty());

    struct Case {
        const char* name;
        std::function<void(AnimatorControllerDesc&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"a trigger missing",
         [](AnimatorControllerDesc& d) {
             d.parameters.erase(d.parameters.begin() + 4);  // CartFly
             // The transition goes together with its parameter, so no condition is left naming a
             // trigger that is gone.
             d.layers[0].transitions.erase(d.layers[0].transitions.begin() + 4);
         },
         "no trigger \"CartFly\" (AnimationsHandler fires it)"},
        {"a trigger of the wrong kind",
         [](AnimatorControllerDesc& d) {
             // The name is still there but as a Bool, and the expected message is the one for a
             // missing trigger: name and kind must both match.
             d.parameters[7].type = AnimatorParameterType::Bool;  // FallDown
             d.layers[0].transitions.erase(d.layers[0].transitions.begin() + 7);
         },
         "no trigger \"FallDown\""},
        {"a trigger no transition tests",
         [](AnimatorControllerDesc& d) {
             // The parameter stays, so the trigger is found; what is missing is a transition that
             // tests it, which has its own message.
             d.layers[0].transitions.erase(d.layers[0].transitions.begin() + 5);  // ThrowRail
         },
         "trigger \"ThrowRail\" leads nowhere"},
        {"no second layer", [](AnimatorControllerDesc& d) { d.layers.pop_back(); },
         "no layer 1 for the state \"CartPush\""},
        {"CartPush on the wrong layer",
         [](AnimatorControllerDesc& d) { d.layers[1].states[1].name = "Push"; },
         "no state \"CartPush\" on layer 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorControllerDesc d = Complete();
        c.spoil(d);
        const std::vector<ContentError> errors = Check(d);
        // Exactly one error: a missing trigger must not also be reported as leading nowhere. The
        // stop also guards errors[0] below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].file, "miner.json");
        EXPECT_EQ(errors[0].objectPath, "Miner/Model");
        EXPECT_EQ(errors[0].field, "Animator.controller");
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].ToString();
    }

    // With no animator to point at, the error falls back to the handler's own object.
    const std::vector<ContentError> none = Check(Complete(), /*withAnimator=*/false);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].objectPath, "Miner");
    EXPECT_NE(none[0].message.find("no Animator"), std::string::npos);
}

}  // namespace
