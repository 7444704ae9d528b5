// Who hears and feels what: each moment of the rail work, done by the player's miner, by the
// player's own foot boy and by a rival, or by the Blue cart and a rival's, and the sounds and
// pulses that come out. Only the player's character, and the Blue cart, give feedback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../cart/TrackFixture.h"
#include "crew/RailGatherer.h"
#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"

namespace {

using Kind = HeadlessHaptics::Kind;

// Performs one moment of rail work at a time and compares the clips and pulses recorded by the
// headless audio and haptics with those expected. The fixture builds a Blue and a Red yard, the
// sound and vibration components, and three characters. Each case wraps its action in a function
// that prepares quietly, clears the records and then acts. All cases run in the same scene, one
// after another, so each starts from the state the earlier ones left.
struct Pulse {
    Kind kind;
    float intensity, sharpness, seconds;
};
// Takes the expected strengths from the haptics service itself, so retuning a preset does not
// break the cases. Transient pulses have no length, hence the 0 seconds.
Pulse Preset(HapticType type) {
    const HapticsService::Preset p = HapticsService::PresetOf(type);
    return {Kind::Transient, p.intensity, p.sharpness, 0.0f};
}
// Turns a pulse into text so that lists compare simply and failures can be read. std::to_string
// gives six decimals, so tiny float differences vanish: gateUp becomes "continuous
// 0.550000/0.750000/0.300000".
std::string Describe(const Pulse& p) {
    return (p.kind == Kind::Transient    ? "transient "
            : p.kind == Kind::Continuous ? "continuous "
                                         : "stop ") +
           std::to_string(p.intensity) + "/" + std::to_string(p.sharpness) + "/" +
           std::to_string(p.seconds);
}

// Both yards start with nobody attached to the carts, so the carts stay out of it until a case
// asks for them.
class WhoHearsWhat : public TrackFixture {
protected:
    WhoHearsWhat() {
        Load([this] {
            FieldContext quiet;
            for (GameDataManager* data : FindObjectsOfType<GameDataManager>())
                FieldsOf<GameDataManager>().Read(data, FieldNode(CartTuning()), quiet);
            // The order matters: the cases use rigs[0] as the Blue cart and rigs[1] as the
            // rival's.
            rigs.push_back(AddYard(TeamColor::Blue, 0, PeopleState::NoneAttached));
            rigs.push_back(AddYard(TeamColor::Red, 12, PeopleState::NoneAttached));
            SceneObject& sound = SceneObject::Create("Sound");
            sound.AddComponent<AudioSource>();
            SoundEffectPlayer& player = sound.AddComponent<SoundEffectPlayer>();
            // Each moment gets a clip name of its own, so the recorded list tells which one was
            // played.
            player.railGatherSound = "RailGather";
            player.railSetSound = "RailSet";
            player.railToCartSound = "RailToCart";
            SceneObject::Create("Vibration").AddComponent<VibrationManager>();
            // Miner and foot boy share the Blue colour and differ only in the player flag, so a
            // check by colour alone would let the foot boy's feedback through and fail.
            miner = &Character("Miner", TeamColor::Blue, true);
            footBoy = &Character("FootBoy", TeamColor::Blue, false);
            rival = &Character("RedMiner", TeamColor::Red, false);
        });
    }

    // Makes a bare gatherer with a child object to carry its rails. The component belongs to the
    // scene; the reference is valid only as long as that scene is.
    RailGatherer& Character(const std::string& name, TeamColor team, bool player) {
        SceneObject& o = SceneObject::Create(name);
        o.SetPosition({-20, 0, 0});
        SceneObject& back = SceneObject::Create("Back", &o);
        RailGatherer& g = o.AddComponent<RailGatherer>();
        g.teamColor = team;
        g.isMainPlayer = player;
        g.railsParent = &back;
        g.cartRailThrowInterval = 0.0f;
        return g;
    }
    // Rails of the character's colour on its back, without anything heard or felt.
    void Stack(RailGatherer& g, int count) {
        for (int i = 0; i < count; ++i)
            g.GatherRail(SpawnRail(g.teamColor, g.sceneObject().position()));
        // Gives the rails time to reach the back. Gathering is itself a moment with feedback for
        // the player, so the records are cleared only afterwards.
        Seconds(0.6f);
        Quiet();
    }
    // Forgets what was recorded so far; the scene itself is not touched.
    void Quiet() {
        platform.audio.Clear();
        platform.haptics.Clear();
    }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> clips;
        for (const auto& p : platform.audio.played())
            clips.push_back(p.clip);
        return clips;
    }
    // Goes through Describe, as the expected pulses do, so both sides have the same format.
    std::vector<std::string> Pulses() const {
        std::vector<std::string> out;
        for (const auto& p : platform.haptics.pulses())
            out.push_back(Describe({p.kind, p.intensity, p.sharpness, p.seconds}));
        return out;
    }

    RailGatherer* miner = nullptr;
    RailGatherer* footBoy = nullptr;
    RailGatherer* rival = nullptr;
};

// The same moment is tried by different characters or carts. An empty list is a real expectation:
// the action must stay silent and still.
TEST_F(WhoHearsWhat, OnlyThePlayersCharacterAndTheBlueCartGiveFeedback) {
    using Act = std::function<void()>;
    struct Case {
        std::string moment;
        Act act;
        std::vector<std::string> sounds;
        std::vector<Pulse> pulses;
    };
    // Returns the action instead of doing it, so nothing happens while the table is being built.
    // The reference is to the gatherer in the scene, which outlives the table.
    const auto gather = [this](RailGatherer& g) {
        return [this, &g] { g.GatherRail(SpawnRail(g.teamColor, g.sceneObject().position())); };
    };
    // Stacks one rail first, because there must be something to throw. Stack ends by clearing the
    // records, so only the throw is heard.
    const auto throwIn = [this](RailGatherer& g) {
        return [this, &g] {
            Stack(g, 1);
            g.ThrowRailToCart();
        };
    };
    const auto scatter = [this](RailGatherer& g) {
        return [this, &g] {
            Stack(g, 2);
            g.ScatterAllRails();
        };
    };
    // Needs no stack beforehand, as the gate itself brings the rails.
    const auto raise = [](RailGatherer& g) { return [&g] { g.IncreaseStackByAmount(3); }; };
    // The amount is a parameter so that a gate that takes 0 can be tried too.
    const auto lower = [this](RailGatherer& g, int amount) {
        return [this, &g, amount] {
            Stack(g, 2);
            g.DecreaseStackByAmount(amount);
        };
    };
    const auto lay = [this](CartRig& rig) {
        return [this, &rig] {
            // Filled with nobody aboard, so that nothing is laid before the moment itself.
            rig.crew->cartPeopleState = PeopleState::NoneAttached;
            // The count is taken relative to the pile, since rails from earlier throws may already
            // lie in the cart.
            const int before = rig.cart->railCount();
            FillPile(rig, 2);
            ASSERT_EQ(rig.cart->railCount(), before + 2);
            Quiet();
            rig.crew->cartPeopleState = PeopleState::BothAttachedAndPushing;
            rig.setter->CheckAndSetRail(1.0);  // the cart right at the end of the laid track
            // The two rails added are both gone after one call, which brings the count back to
            // where it began.
            EXPECT_EQ(rig.cart->railCount(), before) << "one rail laid, the other dropped";
            // Nobody aboard again, so the cart lays nothing more during the cases that follow.
            rig.crew->cartPeopleState = PeopleState::NoneAttached;
        };
    };
    // The gate pulses are not presets, so their numbers are written out here and must match those
    // the game sends. Raising is weaker, sharper and shorter than lowering.
    const Pulse gateUp{Kind::Continuous, 0.55f, 0.75f, 0.3f};
    const Pulse gateDown{Kind::Continuous, 0.8f, 0.28f, 0.4f};
    // The order matters: "lying, is hit again" only makes sense straight after the player lost its
    // stack. The foot boy throws into the same Blue cart as the player and must still cause
    // nothing. A gate that takes 0 gives the player the same pulse as one that takes a rail.
    const std::vector<Case> cases = {
        {"the player gathers", gather(*miner), {"RailGather"}, {Preset(HapticType::LightImpact)}},
        {"the foot boy gathers", gather(*footBoy), {}, {}},
        {"a rival gathers", gather(*rival), {}, {}},
        {"the player throws into the cart",
         throwIn(*miner),
         {"RailToCart"},
         {Preset(HapticType::SoftImpact)}},
        {"the foot boy throws into the cart", throwIn(*footBoy), {}, {}},
        {"a rival throws into its cart", throwIn(*rival), {}, {}},
        {"the Blue cart lays a rail",
         lay(rigs[0]),
         {"RailSet"},
         {Preset(HapticType::MediumImpact)}},
        {"a rival cart lays a rail", lay(rigs[1]), {}, {}},
        {"the player loses the stack", scatter(*miner), {}, {Preset(HapticType::HeavyImpact)}},
        {"the player, lying, is hit again", [this] { miner->ScatterAllRails(); }, {}, {}},
        {"a rival loses its stack", scatter(*rival), {}, {}},
        {"a gate raises the player's stack", raise(*miner), {}, {gateUp}},
        {"a gate raises a rival's stack", raise(*rival), {}, {}},
        {"a gate lowers the player's stack", lower(*miner, 1), {}, {gateDown}},
        {"a gate takes nothing from the player", lower(*miner, 0), {}, {gateDown}},
        {"a gate lowers the foot boy's stack", lower(*footBoy, 1), {}, {}},
        {"a gate lowers a rival's stack", lower(*rival, 1), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        // The wait at the end of the previous case may have recorded something, which must not
        // count for this one.
        Quiet();
        c.act();
        // Checked right after the action with no time passing, so feedback has to come at the
        // moment itself and not when the rail lands.
        EXPECT_EQ(Sounds(), c.sounds);
        std::vector<std::string> pulses;
        for (const Pulse& p : c.pulses)
            pulses.push_back(Describe(p));
        EXPECT_EQ(Pulses(), pulses);
        Seconds(0.6f);  // what was thrown or laid lands
    }
}

}  // namespace
