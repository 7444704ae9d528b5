#pragma once
// Heap allocations of a benchmark's measured run, as benchmark counters: the whole run's count
// ("allocs", in which a rare allocation cannot hide) and the count per unit of work
// ("allocs/frame"); the same for the physics library's heap blocks ("bulletAllocs").
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "AllocationCounter.h"
#include "platform/bullet/PhysicsWorld.h"

// `run` allocations counted over the measured run, as "<name>" and "<name>/<unit>".
inline void ReportAllocationCount(benchmark::State& state, std::size_t run,
                                  const std::string& unit = "frame", double unitsPerIteration = 1.0,
                                  const std::string& name = "allocs") {
    const auto count = static_cast<double>(run);
    state.counters[name] = benchmark::Counter(count);
    state.counters[name + "/" + unit] =
        benchmark::Counter(count / (static_cast<double>(state.iterations()) * unitsPerIteration));
}

// Our allocations since `before`.
inline void ReportAllocations(benchmark::State& state, AllocationCount before,
                              const std::string& unit = "frame", double unitsPerIteration = 1.0) {
    // Counted first: the counters themselves allocate.
    const std::size_t run = AllocationCounter::Snapshot().allocations - before.allocations;
    ReportAllocationCount(state, run, unit, unitsPerIteration);
}

// The physics library's heap blocks since `before`, from PhysicsWorld::backendAllocationCount().
inline void ReportBulletAllocations(benchmark::State& state, std::size_t before,
                                    const std::string& unit = "frame") {
    const std::size_t run = PhysicsWorld::backendAllocationCount() - before;
    ReportAllocationCount(state, run, unit, 1.0, "bulletAllocs");
}
