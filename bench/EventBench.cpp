// Cost of raising an event with ten handlers; a raise allocates nothing.
#include <benchmark/benchmark.h>

#include "BenchAllocations.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"

namespace {
struct Counter {
    int hits = 0;
    void OnTeam(TeamColor) { ++hits; }
    void OnPing() { ++hits; }
};

void BM_RaiseTypedEventWith10Handlers(benchmark::State& state) {
    Counter counters[10];
    auto* event = vexoEventSystem::EventManager::Get<CartEntered>();
    for (Counter& c : counters)
        event->AddListener(vexoEventSystem::Handler<TeamColor>(&c, &Counter::OnTeam));
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        vexoEventSystem::EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    ReportAllocations(state, before, "raise");
    for (Counter& c : counters)
        event->RemoveListener(vexoEventSystem::Handler<TeamColor>(&c, &Counter::OnTeam));
    benchmark::DoNotOptimize(counters[0].hits);
}
BENCHMARK(BM_RaiseTypedEventWith10Handlers);

void BM_RaiseEventWith10Handlers(benchmark::State& state) {
    Counter counters[10];
    auto* event = vexoEventSystem::EventManager::Get<StopGame>();
    for (Counter& c : counters)
        event->AddListener(vexoEventSystem::Handler<>(&c, &Counter::OnPing));
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        vexoEventSystem::EventManager::Get<StopGame>()->Execute();
    ReportAllocations(state, before, "raise");
    for (Counter& c : counters)
        event->RemoveListener(vexoEventSystem::Handler<>(&c, &Counter::OnPing));
    benchmark::DoNotOptimize(counters[0].hits);
}
BENCHMARK(BM_RaiseEventWith10Handlers);
}  // namespace
