// The action effects of a race level: each event that says where something happened plays its
// burst there, fights near the camera and the boss's crash shake it (CameraShake follows in the
// trace), the bursts leave the race's random sequence alone and playing them allocates nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/EventTrace.h"
#include "events/GameEvents.h"
#include "feedback/ActionEffects.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "support/AllocationCounter.h"
#include "support/ShippedContent.h"

namespace {

using vexoEventSystem::EventManager;
using vexoEventSystem::EventTrace;
using vexoEventSystem::EventTraceSink;
using vexoEventSystem::TraceValue;

// Raises game events in the Race1 scene and checks what ActionEffects makes of them: how many
// bursts of each kind played, where they stand, and whether the camera shook. A trace sink records
// the names of raised events, which shows a shake as a CameraShake entry after its cause. The sink
// is one process-wide pointer to a local object, so it must be cleared before that object goes.
// Effects() loads the scene and has to be called before anything else.
struct Names : EventTraceSink {
    std::vector<std::string> raised;
    void Raised(std::string_view name, const TraceValue*, int) override {
        raised.emplace_back(name);
    }
};

class ActionEffectsTest : public ShippedContent {
protected:
    // A failed ASSERT leaves a test before its own reset, so the sink is cleared here too;
    // otherwise the next test's raises would go to a dead object.
    ~ActionEffectsTest() override { EventTrace::SetSink(nullptr); }
    // Loads the race afresh and lets it run for a moment, so the counters start anew in each test.
    // It throws when the component is missing because ASSERT macros need a function that returns
    // void.
    ActionEffects& Effects() {
        LoadScene("Race1");
        Seconds(0.2f);
        ActionEffects* effects = FindObjectOfType<ActionEffects>();
        if (effects == nullptr)
            throw std::runtime_error("no ActionEffects in Race1");
        return *effects;
    }
    // A point 12 units in front of the camera, worked out at each call from where the camera is
    // now.
    static Vec3 NearCamera() {
        const Camera* camera = Camera::main();
        return camera->sceneObject().position() + camera->sceneObject().forward() * 12.0f;
    }
};

TEST_F(ActionEffectsTest, EachEventPlaysItsBurstWhereItHappenedAndTheBigOnesShake) {
    using Kind = ActionEffects::Kind;
    struct Case {
        const char* event;
        Kind kind;
        bool nearCamera;
        bool shakes;
    };
    // StackScattered appears twice, and only the distance differs. ObjectBroken is placed far away
    // on purpose, so its shake cannot come from being near.
    const Case cases[] = {
        {"RailLandedOnTrack", Kind::Landing, true, false},
        {"StackScattered", Kind::Fight, true, true},
        {"StackScattered", Kind::Fight, false, false},  // a fight far off is not felt
        {"WaterSplashed", Kind::Splash, true, false},
        {"ObjectBroken", Kind::Crash, false, true},  // the boss is felt from anywhere
    };
    ActionEffects& effects = Effects();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + (c.nearCamera ? " near" : " far"));
        const Vec3 at = c.nearCamera ? NearCamera() : NearCamera() + Vec3(80, 0, 0);
        // The cases share one scene, so counts add up: the second fight starts from the first
        // one's count. Only the increase is checked.
        const int before = effects.playedCount(c.kind);
        // A new trace for each case, attached only around the raise. No frame runs in between, so
        // the shake has to be raised from within the event's own handlers.
        Names trace;
        EventTrace::SetSink(&trace);
        const std::string name = c.event;
        // The event is a template argument and cannot be chosen by a string at run time, hence the
        // chain. The last branch stands for ObjectBroken.
        if (name == "RailLandedOnTrack")
            EventManager::Get<RailLandedOnTrack>()->Execute(TeamColor::Blue, at.x, at.y, at.z);
        else if (name == "StackScattered")
            EventManager::Get<StackScattered>()->Execute(TeamColor::Red, 7, at.x, at.y, at.z);
        else if (name == "WaterSplashed")
            EventManager::Get<WaterSplashed>()->Execute(at.x, at.y, at.z);
        else
            EventManager::Get<ObjectBroken>()->Execute(at.x, at.y, at.z);
        EventTrace::SetSink(nullptr);
        EXPECT_EQ(effects.playedCount(c.kind), before + 1);
        // The copy that played stands where the event happened (plus the look's offset).
        bool there = false;
        // Copies from earlier cases may still be playing. The near and the far fight are 80 units
        // apart, so with a limit of 1.5 the old one cannot pass for the new one.
        for (const Ref<ParticleEffect>& burst : effects.bursts(c.kind)) {
            if (burst->isPlaying() && Vec3::Distance(burst->particle(0).position, at) < 1.5f)
                there = true;
        }
        EXPECT_TRUE(there);
        // The order counts: the event is traced first, the shake it causes second. A calm case
        // must raise nothing besides the event itself.
        const std::vector<std::string> shake = {c.event, "CameraShake"};
        const std::vector<std::string> calm = {c.event};
        EXPECT_EQ(trace.raised, c.shakes ? shake : calm);
    }
}

// Goes through the gatherer instead of raising the event by hand, so it tests the link from a lost
// stack to the burst.
TEST_F(ActionEffectsTest, ADroppedStackRaisesItsEventAndShowsTheFight) {
    ActionEffects& effects = Effects();
    Names trace;
    EventTrace::SetSink(&trace);
    // The player's miner drops its stack as in a lost fight.
    RailGatherer* miner = nullptr;
    // Keeps the current pick unless this gatherer is the main player, so the pointer stays null if
    // there is none.
    for (RailGatherer* g : FindObjectsOfType<RailGatherer>())
        miner = g->isMainPlayer ? g : miner;
    ASSERT_NE(miner, nullptr);
    miner->ScatterAllRails();
    engine.RunFrames(1);
    EventTrace::SetSink(nullptr);
    // Searches for the name instead of comparing the whole trace, because a frame of a live race
    // can raise other events as well.
    EXPECT_NE(std::find(trace.raised.begin(), trace.raised.end(), "StackScattered"),
              trace.raised.end());
    EXPECT_EQ(effects.playedCount(ActionEffects::Kind::Fight), 1);
    EXPECT_EQ(effects.shakes(), 1) << "the player's own fall is next to the camera";
}

TEST_F(ActionEffectsTest, BurstsSpendNothingOfTheRaceAndAllocateNothing) {
    ActionEffects& effects = Effects();
    const Vec3 at = NearCamera();
    // Warm every copy once, then measure.
    for (int i = 0; i < 8; ++i)
        EventManager::Get<RailLandedOnTrack>()->Execute(TeamColor::Blue, at.x, at.y, at.z);
    // Bursts draw from their own generators.
    Random::InitState(5);
    // The first value after seeding with 5. With the same seed set again, a single draw by the
    // bursts would shift the sequence and the next value would differ.
    const float expected = Random::value();
    Random::InitState(5);
    EventManager::Get<StackScattered>()->Execute(TeamColor::Red, 3, at.x, at.y, at.z);
    EventManager::Get<ObjectBroken>()->Execute(at.x, at.y, at.z);
    EXPECT_EQ(Random::value(), expected);

    // Taken after each burst kind has had a chance to set itself up, so only the steady state is
    // measured.
    const AllocationCount held = AllocationCounter::Snapshot();
    for (int i = 0; i < 20; ++i) {
        EventManager::Get<RailLandedOnTrack>()->Execute(TeamColor::Blue, at.x, at.y, at.z);
        EventManager::Get<StackScattered>()->Execute(TeamColor::Red, 3, at.x, at.y, at.z);
        EventManager::Get<WaterSplashed>()->Execute(at.x, at.y, at.z);
        EventManager::Get<ObjectBroken>()->Execute(at.x, at.y, at.z);
        // The frame is inside the measured part, so updating the scene and its bursts must not
        // allocate either.
        engine.RunFrames(1);
    }
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - held.allocations, 0u);
    // Shows that the zero above was not reached by playing nothing. It is a lower bound because
    // the random check already played a crash.
    EXPECT_GE(effects.playedCount(ActionEffects::Kind::Crash), 20);
}

}  // namespace
