// The full frame order with services, and that a steady frame and a raise allocate nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "EngineTestKit.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Rendering.h"

namespace {

// Writes one journal line per phase, so that the order can be compared as text. The journal is
// borrowed and must outlive the engine; the test declares it first, so it is destroyed last.
struct PhaseService : EngineService {
    Journal* journal;
    explicit PhaseService(Journal* j) : journal(j) {}
    void PhysicsSimulate(float) override { journal->Add("service.physics"); }
    void InputPoll() override { journal->Add("service.input"); }
    void AdvanceTweens() override { journal->Add("service.tweens"); }
    void Render() override { journal->Add("service.render"); }
    void SceneLoaded(int index) override {
        journal->Add("service.loaded " + std::to_string(index));
    }
};

class Pulse : public Component {
    TL_COMPONENT(Pulse)
    Journal* journal = nullptr;
    explicit Pulse(Journal* j) : journal(j) {}
    // One pass of the loop spans one frame: the first wait resumes after the frame hooks and
    // before the tweens, the second after rendering. The loop never returns by itself.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            journal->Add("routine.frame");
            co_await WaitForEndOfFrame();
            journal->Add("routine.end");
        }
    }

protected:
    void OnFirstRun() override { StartRoutine(EveryFrame()); }
};

TEST(FrameOrder, ServicesRunInTheirPhasesBetweenTheHooks) {
    Journal j;
    Engine engine;
    engine.AddService<PhaseService>(&j);
    engine.SetBuildList({{"Level", [&] {
                              SceneObject& o = SceneObject::Create("A");
                              AddRecorder(o, j, "a");
                              o.AddComponent<Pulse>(&j);
                          }}});
    engine.LoadScene(0);
    // The first step takes the one-off work, such as OnFirstRun starting the routine. Its lines
    // are then cleared, so the comparison covers a single ordinary frame.
    engine.Step(0.02);
    j.lines.clear();
    engine.Step(0.02);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.physics", "service.physics", "service.input",
                                                 "a.frame", "routine.frame", "service.tweens",
                                                 "a.late", "service.render", "routine.end"}));
}

class Busy : public Component {
    TL_COMPONENT(Busy)
    int frames = 0;
    void OnStop() { ++frames; }

protected:
    // The handler is built afresh here and in OnDisabled, so removal has to match by the object
    // and method it holds. Both places must name the same pair.
    void OnEnabled() override {
        vexoEventSystem::EventManager::Get<StopGame>()->AddListener(
            vexoEventSystem::Handler<>(this, &Busy::OnStop));
    }
    void OnDisabled() override {
        vexoEventSystem::EventManager::Get<StopGame>()->RemoveListener(
            vexoEventSystem::Handler<>(this, &Busy::OnStop));
    }
    // With 200 of these in the level, each raising the event to 200 listeners, one frame makes 200
    // x 200 = 40,000 handler calls.
    void OnFrameStep() override {
        sceneObject().Translate({0, 0, Time::deltaTime()});
        vexoEventSystem::EventManager::Get<StopGame>()->Execute();
    }
};

// Cycles through a timed wait, a condition that is already true and an end-of-frame wait, so the
// allocation check covers suspending and resuming in each of these ways.
class Waits : public Component {
    TL_COMPONENT(Waits)
    Routine Loop() {
        for (;;) {
            co_await WaitSeconds(0.05f);
            co_await WaitUntil{[] { return true; }};
            co_await WaitForEndOfFrame();
        }
    }

protected:
    void OnFirstRun() override { StartRoutine(Loop()); }
};

TEST(SteadyFrame, AllocatesNothing) {
    Engine engine;
    engine.SetBuildList({{"Level", [] {
                              for (int i = 0; i < 200; ++i) {
                                  SceneObject& o = SceneObject::Create("Busy");
                                  o.AddComponent<Busy>();
                                  o.AddComponent<Waits>();
                              }
                          }}});
    engine.LoadScene(0);
    // Ten frames let first-run work and list growth happen before the snapshot. Only the
    // difference is compared, so allocations made while loading do not matter.
    engine.RunFrames(10);
    const size_t before = AllocationCounter::Snapshot().allocations;
    engine.RunFrames(120);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before, 0u);
}

// A pooled effect: each enable subscribes a handler and starts a short timer routine.
class Blinker : public Component {
    TL_COMPONENT(Blinker)
    void OnStop() {}
    // Each enable starts a new coroutine, so its frame must come from reused storage for the test
    // to hold.
    Routine Timer() {
        co_await WaitSeconds(0.01f);
        co_await WaitUntil{[this] { return enabled(); }};
    }

protected:
    void OnEnabled() override {
        vexoEventSystem::EventManager::Get<StopGame>()->AddListener(
            vexoEventSystem::Handler<>(this, &Blinker::OnStop));
        StartRoutine(Timer());
    }
    void OnDisabled() override {
        vexoEventSystem::EventManager::Get<StopGame>()->RemoveListener(
            vexoEventSystem::Handler<>(this, &Blinker::OnStop));
    }
};

// Flips all its targets each frame and then raises the event, so the Blinkers' handlers are all
// gone on one frame and all present on the next. It is not among its own targets, so it keeps
// stepping.
class Toggler : public Component {
    TL_COMPONENT(Toggler)
    std::vector<SceneObject*> targets;

protected:
    void OnFrameStep() override {
        for (SceneObject* t : targets)
            t->SetActive(!t->activeSelf());
        vexoEventSystem::EventManager::Get<StopGame>()->Execute();
    }
};

TEST(SteadyFrame, EnablingAndDisablingSubscribersAndRoutinesAllocatesNothingOnceWarm) {
    Engine engine;
    engine.SetBuildList({{"Level", [] {
                              Toggler& toggler =
                                  SceneObject::Create("Toggler").AddComponent<Toggler>();
                              for (int i = 0; i < 100; ++i) {
                                  SceneObject& o = SceneObject::Create("Blinker");
                                  o.AddComponent<Blinker>();
                                  toggler.targets.push_back(&o);
                              }
                          }}});
    engine.LoadScene(0);
    // Ten flips are five full off-and-on rounds and leave the targets active again. The 120
    // measured frames then enable each Blinker 60 times.
    engine.RunFrames(10);
    const size_t before = AllocationCounter::Snapshot().allocations;
    engine.RunFrames(120);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before, 0u);
}

// Copies made up front and put away, as a pool makes them: they join the step lists only when
// first lent out, and the lists kept room for them from the start.
class Stepper : public Component {
    TL_COMPONENT(Stepper)

protected:
    void OnFrameStep() override {}
    void OnLateFrameStep() override {}
};

class CopiesUpFront : public Component {
    TL_COMPONENT(CopiesUpFront)
    Ref<SceneObject> original;
    int count = 600;
    std::vector<SceneObject*> copies;

protected:
    // Relies on running after the level's build function has set original and, in one test, count.
    // Both are assigned only after AddComponent returns, so filling the pool inside that call
    // would find original unset.
    void OnCreated() override {
        for (int i = 0; i < count; ++i) {
            SceneObject& copy = Instantiate(*original);
            copy.SetActive(false);
            copies.push_back(&copy);
        }
    }
};

TEST(SteadyFrame, CopiesMadeUpFrontJoinTheStepListsWithoutAllocating) {
    Engine engine;
    CopiesUpFront* pool = nullptr;
    engine.SetBuildList({{"Level", [&pool] {
                              SceneObject& original = CreateTemplate("Stepper");
                              original.AddComponent<Stepper>();
                              pool = &SceneObject::Create("Pool").AddComponent<CopiesUpFront>();
                              pool->original = &original;
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(3);
    ASSERT_EQ(pool->copies.size(), 600u);
    const size_t before = AllocationCounter::Snapshot().allocations;
    for (SceneObject* copy : pool->copies)
        copy->SetActive(true);
    // These frames are inside the measured span, so an allocation put off from SetActive to the
    // next step is caught too. The count of exactly 600 also shows that the template itself does
    // not step.
    engine.RunFrames(2);
    EXPECT_EQ(engine.stepperCount(Component::kFrameStepHook), 600u);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before, 0u);
}

// A pooled rail's pattern, many copies at once: each copy has a trail and, when lent out,
// subscribes a handler and starts a timer. The trail list, the handler list (reserved when each
// copy is made) and the routine frames (reserved for the level) have room before play, so
// lending out more copies than ever before still allocates nothing.
class LentOut : public Component {
    TL_COMPONENT(LentOut)
    static inline size_t made = 0;
    void OnStop() {}
    Routine Timer() { co_await WaitSeconds(0.5f); }

protected:
    // Each new instance passes the running total: with 1,499 alive, the next asks for room for
    // 1,500. The total is static, so OnDestroyed must lower it again or a later level would start
    // from a stale number.
    void OnCreated() override {
        vexoEventSystem::EventManager::Get<StopGame>()->ReserveListeners(++made);
    }
    void OnEnabled() override {
        vexoEventSystem::EventManager::Get<StopGame>()->AddListener(
            vexoEventSystem::Handler<>(this, &LentOut::OnStop));
        StartRoutine(Timer());
    }
    void OnDisabled() override {
        vexoEventSystem::EventManager::Get<StopGame>()->RemoveListener(
            vexoEventSystem::Handler<>(this, &LentOut::OnStop));
    }
    void OnDestroyed() override { --made; }
};

TEST(SteadyFrame, LendingOutMoreCopiesThanEverBeforeAllocatesNothing) {
    Engine engine;
    CopiesUpFront* pool = nullptr;
    engine.SetBuildList({{"Level", [&pool] {
                              SceneObject& original = CreateTemplate("Rail");
                              original.AddComponent<LentOut>();
                              original.AddComponent<TrailRenderer>();
                              pool = &SceneObject::Create("Pool").AddComponent<CopiesUpFront>();
                              pool->original = &original;
                              pool->count = 1500;
                          }}});
    engine.LoadScene(0);
    // The 1,500 matches the pool size, because all the timers are started in one loop with no
    // frame in between, so none can finish and free its storage for another. Reserving before the
    // snapshot keeps this call out of the count.
    Routine::ReserveFrames(512, 1500);
    engine.RunFrames(3);
    ASSERT_EQ(pool->copies.size(), 1500u);
    const size_t before = AllocationCounter::Snapshot().allocations;
    for (SceneObject* copy : pool->copies)
        copy->SetActive(true);
    engine.RunFrames(2);
    // Both totals equal the pool size, so every copy was really lent out and the template counts
    // in neither.
    EXPECT_EQ(TrailRenderer::active().size(), 1500u);
    EXPECT_EQ(vexoEventSystem::EventManager::Get<StopGame>()->listenerCount(), 1500u);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before, 0u);
    // Putting the copies away runs OnDisabled, which unsubscribes them while they and the engine
    // still exist.
    for (SceneObject* copy : pool->copies)
        copy->SetActive(false);
}

}  // namespace
