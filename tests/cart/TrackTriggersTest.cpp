// The track triggers from the shipped prefabs: gate arithmetic and labels, the content check of a
// gate dividing by 0, the speed trigger that serves only the first cart, the underwater entry
// and exit, the breakable that only a fast "Boss" shatters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackFixture.h"
#include "cart/BreakObjectOnCollision.h"
#include "cart/CartSpeedAlterationTrigger.h"
#include "cart/Multiplier.h"
#include "cart/UnderwaterTrigger.h"
#include "platform/Rendering.h"

namespace {

using T = Multiplier::MultiplyType;

// Places shipped trigger prefabs, moves tagged bodies or carts into them, runs frames and reads
// the state the triggers leave behind. Tests that put objects in the scene call Load or LoadYards
// first, then Place and Mover; the zero-division test works on the content library alone and needs
// no scene. Contacts are only noticed while frames run, so every move is followed by RunFrames or
// Seconds before anything is checked.
class TrackTriggers : public TrackFixture {
protected:
    SceneObject& Place(const std::string& prefab, Vec3 position) {
        SceneObject& o = Instantiate(Prefab(prefab));
        o.SetPosition(position);
        return o;
    }

    // A body that moves through triggers, tagged `tag`.
    SceneObject& Mover(const std::string& tag, Vec3 position) {
        // With gravity off the body keeps the height it was placed at, so only SetPosition or
        // SetVelocity brings it into a trigger.
        SceneObject& o = SceneObject::Create("Mover");
        o.SetTag(tag);
        o.SetPosition(position);
        Rigidbody& body = o.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        o.AddComponent<SphereCollider>().SetRadius(0.3f);
        return o;
    }
};

TEST_F(TrackTriggers, GatesComputeTheirResultAndShowTheirOperation) {
    Load();
    struct Case {
        T type;
        float amount;
        float value;
        float result;
        const char* label;
    };
    // The amount is the right-hand operand and results may go below zero: value 7 with Decrement
    // 10 gives 7 - 10 = -3. The division labels are split into two literals because a hex escape
    // swallows every hex digit after it, so a 2 written directly behind the escaped bytes would
    // become part of the last one.
    const Case cases[] = {
        {T::Multiplication, 2, 7, 14, "X2"},
        {T::Division, 2, 7, 3.5f,
         "\xC3\xB7"
         "2"},
        {T::Decrement, 10, 7, -3, "-10"},
        {T::Increment, 5, 2, 7, "+5"},
        {T::Decrement, 3, 5, 2, "-3"},
        {T::Multiplication, 1.5f, 4, 6, "X1.5"},
        {static_cast<T>(7), 2, 7, 14,
         "\xC3\xB7"
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneObject& o = Place("prefabs/triggers/gate.json", {0, 0, 0});
        Multiplier& gate = *o.GetComponent<Multiplier>();
        // Type and amount are set before the frame runs, since the label is read after it and has
        // to show these values rather than the prefab's own.
        gate.values._multiplyType = c.type;
        gate.values._amount = c.amount;
        engine.RunFrames(1);
        EXPECT_EQ(o.GetComponentInChildren<TextLabel3D>()->text, c.label);
        // Multiply only computes and leaves the collider on; UseMultiplier returns the same number
        // but also switches the collider off, which spends the gate. The calls must stay in this
        // order for the first collider check to mean anything.
        EXPECT_FLOAT_EQ(gate.Multiply(c.value), c.result);
        EXPECT_TRUE(o.GetComponent<BoxCollider>()->enabled());
        EXPECT_FLOAT_EQ(gate.UseMultiplier(c.value), c.result);
        EXPECT_FALSE(o.GetComponent<BoxCollider>()->enabled());
        Destroy(&o);
    }
}

TEST_F(TrackTriggers, AGateDividingByZeroIsRefusedWhenItsFileLoads) {
    struct Case {
        const char* values;
        bool refused;
    };
    // Only the pair of Division and 0 is refused: dividing by 0.5 is valid, and so is multiplying
    // by 0.
    const Case cases[] = {{R"({"_multiplyType": "Division", "_amount": 0})", true},
                          {R"({"_multiplyType": "Division", "_amount": 0.5})", false},
                          {R"({"_multiplyType": "Multiplication", "_amount": 0})", false}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        // Each case gets its own path, testGate0.json to testGate2.json, so none can pick up the
        // text registered by an earlier one.
        const std::string file = "prefabs/triggers/testGate" + std::to_string(i++) + ".json";
        const std::string text = std::string(R"({"root": {"prefab": "prefabs/triggers/gate.json",
            "name": "BadGate", "components": {"Multiplier": {"values": )") +
                                 c.values + "}}}}";
        std::vector<ContentError> errors;
        // The text must be accepted even in the refused case: the refusal shows as an entry in
        // errors, not as a null result.
        ASSERT_NE(content->UseText(file, text, errors), nullptr);
        content->Prefab(file, errors);
        bool named = false;
        for (const ContentError& e : errors) {
            const std::string line = e.ToString();
            // File, field and reason must all stand in the same error line; matches spread over
            // several errors do not count.
            named = named || (line.find(file) != std::string::npos &&
                              line.find("_amount") != std::string::npos &&
                              line.find("divide by 0") != std::string::npos);
        }
        EXPECT_EQ(named, c.refused) << (errors.empty() ? "no error" : errors.front().ToString());
    }
}

TEST_F(TrackTriggers, ASpeedTriggerChangesOnlyTheFirstCartsAutomaticSpeed) {
    LoadYards({TeamColor::Blue, TeamColor::Red}, PeopleState::NoneAttached);
    for (CartRig& rig : rigs) {
        rig.object->SetTag("Cart");
        BoxCollider& box = rig.object->AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize({1.5f, 1.5f, 2.5f});
    }
    // Parked far from both yards, which stand at x = 0 and x = 12, so that it cannot fire before
    // its multiplier and duration are set.
    SceneObject& trigger = Place("prefabs/triggers/speed-trigger.json", {50, 0, 50});
    CartSpeedAlterationTrigger& speed = *trigger.GetComponent<CartSpeedAlterationTrigger>();
    speed.multiplier = 2.0f;
    speed.secondsNeededForCompleteEffectiveness = 0.5f;
    engine.RunFrames(2);
    // Both speeds are read before the trigger touches a cart, as they are the baselines for the
    // checks below.
    const float initial = rigs[0].movement->initialSplineFollowSpeed;
    const float redBefore = rigs[1].follower->followSpeed;

    // The first cart in gets its speed tweened to initial x 2; the second one keeps its own.
    trigger.SetPosition(rigs[0].object->position());
    // One second is twice the 0.5 s tween, so the speed has settled at its target when it is
    // compared.
    Seconds(1.0f);
    EXPECT_TRUE(speed.triggered());
    EXPECT_NEAR(rigs[0].follower->followSpeed, initial * 2.0f, 1e-4f);
    trigger.SetPosition(rigs[1].object->position());
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(rigs[1].follower->followSpeed, redBefore);

    // Only something tagged "Cart" fires one.
    SceneObject& other = Place("prefabs/triggers/speed-trigger.json", {80, 0, 80});
    // A second trigger is needed here because the first already reports triggered, which would
    // hide whether this body fired it.
    SceneObject& mover = Mover("Player", {80, 1, 80});
    (void)mover;
    Seconds(0.2f);
    EXPECT_FALSE(other.GetComponent<CartSpeedAlterationTrigger>()->triggered());
}

TEST_F(TrackTriggers, TheUnderwaterTriggersTellTheHudOnceForThePlayerOnly) {
    Load();
    EventLog log(engine);
    SceneObject& water = Place("prefabs/triggers/underwater.json", {0, 0, 0});
    SceneObject* entry = water.Find("Entry");
    SceneObject* exit = water.Find("Exit");
    engine.RunFrames(1);

    // The AI body goes first, while Entry is still active; once the player has passed, Entry is
    // off and ignoring the AI would prove nothing.
    SceneObject& ai = Mover("AI", entry->position());
    Seconds(0.1f);
    EXPECT_TRUE(entry->activeSelf());
    EXPECT_EQ(log.Count("UnderwaterEntered"), 0);
    ai.SetPosition({20, 0, 0});

    SceneObject& player = Mover("Player", entry->position());
    Seconds(0.1f);
    EXPECT_EQ(log.Count("UnderwaterEntered"), 1);
    EXPECT_FALSE(entry->activeSelf());
    player.SetPosition({20, 0, 20});
    Seconds(0.1f);
    // Coming back to the same spot must not raise the event again, as Entry was deactivated by the
    // first pass.
    player.SetPosition(entry->position());
    Seconds(0.1f);
    EXPECT_EQ(log.Count("UnderwaterEntered"), 1);

    player.SetPosition(exit->position());
    Seconds(0.1f);
    EXPECT_EQ(log.Count("UnderwaterExited"), 1);
    EXPECT_FALSE(exit->activeSelf());
}

TEST_F(TrackTriggers, OnlyABossFasterThanTheThresholdBreaksTheCrate) {
    Load();
    struct Case {
        const char* tag;
        float speed;
        bool breaks;
    };
    // All rows hit the same crate, so the breaking one must stay last. A Boss at 25 leaves it
    // whole and one at 26 breaks it, so the limit is at least 25 and below 26; the AI at 40 is
    // fast enough and fails on its tag alone.
    const Case cases[] = {{"Boss", 10.0f, false},
                          {"Boss", 25.0f, false},
                          {"AI", 40.0f, false},
                          {"Boss", 26.0f, true}};
    SceneObject& crate = Place("prefabs/triggers/breakable.json", {0, 0, 0});
    BreakObjectOnCollision& breakable = *crate.GetComponent<BreakObjectOnCollision>();
    engine.RunFrames(1);
    std::vector<Rigidbody*> pieces = crate.Find("Fractures")->GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(pieces.size(), 6u);
    float z = -10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.speed));
        SceneObject& hitter = Mover(c.tag, {0, 0.7f, z});
        z -= 30.0f;
        hitter.SetPosition({0, 0.7f, -2.0f});
        Rigidbody& body = *hitter.GetComponent<Rigidbody>();
        body.SetVelocity({0, 0, c.speed});
        // Into the trigger, which reaches 0.6 m beyond the crate.
        for (int f = 0; f < 120 && hitter.position().z < -1.0f; ++f)
            engine.RunFrames(1);
        // The loop also ends after 120 frames, so this tells a hitter that never arrived from one
        // that arrived and broke nothing.
        ASSERT_GE(hitter.position().z, -1.0f);
        engine.RunFrames(1);
        EXPECT_EQ(breakable.broken(), c.breaks);
        // Breaking swaps the crate for its pieces: the whole mesh is hidden and the six bodies
        // stop being kinematic, so physics can move them.
        EXPECT_EQ(crate.GetComponent<MeshRenderer>()->enabled(), !c.breaks);
        for (Rigidbody* piece : pieces)
            EXPECT_EQ(piece->isKinematic(), !c.breaks);
        // The hitter is removed and a frame run before the next row, which starts its own body
        // from the same z = -2.
        Destroy(&hitter);
        engine.RunFrames(1);
    }
}

}  // namespace
