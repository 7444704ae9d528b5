// Cost of one frame of the engine with many components that each take a frame step.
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

void BM_FrameOf10000FrameSteps(benchmark::State& state) {
    Engine engine;
    engine.SetBuildList({{"Bench", [] {
                              for (int i = 0; i < 10000; ++i) {
                                  SceneObject::Create("Ticker").AddComponent<Ticker>();
                              }
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(3);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    state.counters["allocs/frame"] = AllocationsPer(state, before);
}
BENCHMARK(BM_FrameOf10000FrameSteps)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
