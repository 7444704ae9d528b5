// Cost of one physics step with 300 rail-like trigger spheres and 6 controllers walking among
// them, and the heap allocations a steady step makes (ours and the physics library's).
#include <benchmark/benchmark.h>

#include <cmath>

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

protected:
    void OnPhysicsStep() override {
        angle += 0.02f;
        const Vec3 v(std::cos(angle) * 4.0f, 0.0f, std::sin(angle) * 4.0f);
        GetComponent<CharacterController>()->SimpleMove(v);
    }
    void OnTriggerStaying(Collider&) override { ++touches; }
};

void BuildYard() {
    SceneObject& ground = SceneObject::Create("Ground");
    ground.SetPosition(Vec3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vec3(100, 1, 100));
    for (int i = 0; i < 300; ++i) {
        SceneObject& rail = SceneObject::Create("Rail");
        rail.SetLayer(8);
        rail.SetPosition(Vec3(static_cast<float>(i % 20) * 1.5f - 15.0f, 0.2f,
                              static_cast<float>(i / 20) * 1.5f - 11.0f));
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

void BM_PhysicsStep300Triggers6Controllers(benchmark::State& state) {
    Engine engine;
    InstallPhysics(engine);
    engine.SetBuildList({{"Yard", BuildYard}});
    engine.LoadScene(0);
    engine.RunFrames(100, 0.02);  // let caches and pair tables reach their size
    const AllocationCount before = AllocationCounter::Snapshot();
    const std::size_t bulletBefore = PhysicsWorld::backendAllocationCount();
    for (auto _ : state)
        engine.Step(0.02);  // one physics step per frame
    const auto steps = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = AllocationsPer(state, before);
    state.counters["bulletAllocs/step"] = benchmark::Counter(
        static_cast<double>(PhysicsWorld::backendAllocationCount() - bulletBefore) / steps);
    state.counters["touchingPairs"] =
        benchmark::Counter(engine.GetService<PhysicsWorld>()->touchingPairCount());
}
BENCHMARK(BM_PhysicsStep300Triggers6Controllers)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere50Of300(benchmark::State& state) {
    Engine engine;
    InstallPhysics(engine);
    engine.SetBuildList({{"Yard", BuildYard}});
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
    state.counters["allocs/query"] = AllocationsPer(state, before);
    state.counters["found"] = benchmark::Counter(n);
}
BENCHMARK(BM_OverlapSphere50Of300)->Unit(benchmark::kMicrosecond);
}  // namespace
