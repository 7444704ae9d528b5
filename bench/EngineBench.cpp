// Cost of one frame of the engine: objects with nothing to step, and components that each take
// a frame step, at growing counts (the cost per component should stay flat).
#include <benchmark/benchmark.h>

#include "BenchAllocations.h"
#include "platform/Engine.h"

namespace {
class Ticker : public Component {
    TL_COMPONENT(Ticker)
    int ticks = 0;

protected:
    void OnFrameStep() override { ++ticks; }
};

// Has hooks the loop never calls every frame (like a pooled rail or a spawn spot).
class Idle : public Component {
    TL_COMPONENT(Idle)
    int enables = 0;

protected:
    void OnEnabled() override { ++enables; }
};

template <class T>
void RunFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    engine.SetBuildList({{"Bench", [count] {
                              for (int i = 0; i < count; ++i)
                                  SceneObject::Create("Object").AddComponent<T>();
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(3);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    state.counters["ns/object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameOfIdleObjects(benchmark::State& state) {
    RunFrames<Idle>(state);
}
BENCHMARK(BM_FrameOfIdleObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfFrameSteps(benchmark::State& state) {
    RunFrames<Ticker>(state);
}
BENCHMARK(BM_FrameOfFrameSteps)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
