// Cost of one physics step with 300 and 3,000 trigger spheres and 6 controllers walking among
// them, and the heap allocations a steady step makes (ours and the physics library's).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchAllocations.h"
#include "platform/CharacterController.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/bullet/PhysicsWorld.h"

namespace {

// Walks in a circle; counts the rails it touches as a gatherer would.
class CircleWalker : public Component {
    TL_COMPONENT(CircleWalker)
    float angle = 0.0f;
    int touches = 0;
    int enters = 0;

protected:
    void OnPhysicsStep() override {
        angle += 0.02f;
        const Vec3 v(std::cos(angle) * 4.0f, 0.0f, std::sin(angle) * 4.0f);
        GetComponent<CharacterController>()->SimpleMove(v);
    }
    void OnTriggerEntered(Collider&) override { ++enters; }
    void OnTriggerStaying(Collider&) override { ++touches; }
};

// A yard of `rails` trigger spheres in a square grid 1.5 m apart around the origin, on kinematic
// bodies like the game's rails or standing alone, and 6 controllers walking circles among them.
void BuildYard(int rails, bool onBodies) {
    SceneObject& ground = SceneObject::Create("Ground");
    ground.SetPosition(Vec3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vec3(1000, 1, 1000));
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rails))));
    const float half = static_cast<float>(columns) * 0.75f;
    for (int i = 0; i < rails; ++i) {
        SceneObject& rail = SceneObject::Create("Rail");
        rail.SetLayer(8);
        rail.SetPosition(Vec3(static_cast<float>(i % columns) * 1.5f - half, 0.2f,
                              static_cast<float>(i / columns) * 1.5f - half));
        if (onBodies)
            rail.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& trigger = rail.AddComponent<SphereCollider>();
        trigger.SetRadius(0.6f);
        trigger.SetIsTrigger(true);
    }
    for (int i = 0; i < 6; ++i) {
        SceneObject& c = SceneObject::Create("Character");
        c.SetPosition(Vec3(static_cast<float>(i) * 4.0f - 10.0f, 0.1f, 0.0f));
        auto& cc = c.AddComponent<CharacterController>();
        cc.SetCenter(Vec3(0, 1, 0));
        c.AddComponent<CircleWalker>().angle = static_cast<float>(i);
    }
}

void BuildRailYard() {
    BuildYard(300, true);
}

// One physics step per frame; also the heap allocations of a steady step (ours and Bullet's)
// and the trigger enters per step, which do not depend on how the broadphase is organised.
void RunPhysicsSteps(benchmark::State& state, bool onBodies) {
    const int rails = static_cast<int>(state.range(0));
    Engine engine;
    InstallPhysics(engine);
    engine.SetBuildList({{"Yard", [rails, onBodies] { BuildYard(rails, onBodies); }}});
    engine.LoadScene(0);
    engine.RunFrames(100, 0.02);  // let caches and pair tables reach their size
    std::vector<CircleWalker*> walkers = FindObjectsOfType<CircleWalker>();
    int entersBefore = 0;
    for (const CircleWalker* w : walkers)
        entersBefore += w->enters;
    const AllocationCount before = AllocationCounter::Snapshot();
    const std::size_t bulletBefore = PhysicsWorld::backendAllocationCount();
    for (auto _ : state)
        engine.Step(0.02);
    const auto steps = static_cast<double>(state.iterations());
    int enters = 0;
    for (const CircleWalker* w : walkers)
        enters += w->enters;
    ReportAllocations(state, before, "step");
    ReportBulletAllocations(state, bulletBefore, "step");
    state.counters["enters/step"] =
        benchmark::Counter(static_cast<double>(enters - entersBefore) / steps);
    state.counters["parked"] =
        benchmark::Counter(engine.GetService<PhysicsWorld>()->parkedCount());
}

void BM_PhysicsStepRailTriggers6Controllers(benchmark::State& state) {
    RunPhysicsSteps(state, true);
}
BENCHMARK(BM_PhysicsStepRailTriggers6Controllers)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepStaticTriggers6Controllers(benchmark::State& state) {
    RunPhysicsSteps(state, false);
}
BENCHMARK(BM_PhysicsStepStaticTriggers6Controllers)
    ->Arg(0)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere50Of300(benchmark::State& state) {
    Engine engine;
    InstallPhysics(engine);
    engine.SetBuildList({{"Yard", BuildRailYard}});
    engine.LoadScene(0);
    engine.RunFrames(10, 0.02);
    Collider* found[50];
    const AllocationCount before = AllocationCounter::Snapshot();
    int n = 0;
    for (auto _ : state) {
        n = Physics::OverlapSphereNonAlloc(Vec3::zero(), 50.0f, found, 50, 1 << 8,
                                           QueryTriggerInteraction::Collide);
        benchmark::DoNotOptimize(n);
    }
    ReportAllocations(state, before, "query");
    state.counters["found"] = benchmark::Counter(n);
}
BENCHMARK(BM_OverlapSphere50Of300)->Unit(benchmark::kMicrosecond);
}  // namespace
