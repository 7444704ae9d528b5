#pragma once
// Heap allocations per unit of a benchmark's work since `before`, as a benchmark counter.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/bullet/PhysicsWorld.h"

inline benchmark::Counter AllocationsPer(const benchmark::State& state, AllocationCount before,
                                         double unitsPerIteration = 1.0) {
    return benchmark::Counter(
        static_cast<double>(AllocationCounter::Snapshot().allocations - before.allocations) /
        (static_cast<double>(state.iterations()) * unitsPerIteration));
}

// The same for the physics library's heap blocks, from PhysicsWorld::backendAllocationCount().
inline benchmark::Counter BulletAllocationsPer(const benchmark::State& state, std::size_t before) {
    return benchmark::Counter(static_cast<double>(PhysicsWorld::backendAllocationCount() - before) /
                              static_cast<double>(state.iterations()));
}
