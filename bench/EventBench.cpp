// Cost of raising an event with ten handlers; a raise allocates nothing. Cost of n handlers added
// and then removed in the order they were added, as a scene's spots subscribe when enabled and
// unsubscribe when the scene is torn down: the same per handler for 1,000 and 8,000.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchAllocations.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"

namespace {
// Receiver for the handlers below, one method per event signature. Counting hits gives each call a
// visible effect. It is distinct from benchmark::Counter, which therefore needs its full name
// here.
struct Counter {
    int hits = 0;
    void OnTeam(TeamColor) { ++hits; }
    void OnPing() { ++hits; }
    void OnPhase(int, TeamColor) { ++hits; }
};

void BM_RaiseTypedEventWith10Handlers(benchmark::State& state) {
    Counter counters[10];
    auto* event = vexoEventSystem::EventManager::Get<CartEntered>();
    for (Counter& c : counters)
        event->AddListener(vexoEventSystem::Handler<TeamColor>(&c, &Counter::OnTeam));
    // Taken after the handlers are added, so what subscribing allocates stays out of the count.
    const AllocationCount before = AllocationCounter::Snapshot();
    // The lookup through Get is repeated in each pass, so its cost is part of the measured raise.
    for (auto _ : state)
        vexoEventSystem::EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    ReportAllocations(state, before, "raise");
    // The counters live on this function's stack while the event is reached through a static
    // lookup, so the handlers have to come off before returning. A handler is named again by the
    // same object and method.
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
    // Keeps the compiler from treating the counted hits as unused and dropping the work.
    benchmark::DoNotOptimize(counters[0].hits);
}
BENCHMARK(BM_RaiseEventWith10Handlers);

void BM_SubscribeThenUnsubscribeInOrder(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    // Sized once up front: the handlers are given the elements' addresses, which a later growth
    // would move.
    std::vector<Counter> counters(n);
    auto* event = vexoEventSystem::EventManager::Get<PhaseReached>();
    using Handler = vexoEventSystem::Handler<int, TeamColor>;
    // Each pass removes what it added, so the next one starts from the same list.
    for (auto _ : state) {
        for (Counter& c : counters)
            event->AddListener(Handler(&c, &Counter::OnPhase));
        for (Counter& c : counters)
            event->RemoveListener(Handler(&c, &Counter::OnPhase));
    }
    // Inverted rate: elapsed time divided by handlers processed, an add and its removal counting
    // as one. With n = 1000 and 500 passes in 0.05 s, that is 0.05 / 500,000, or 100 ns.
    state.counters["ns/handler"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubscribeThenUnsubscribeInOrder)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);
}  // namespace
