#pragma once
// Counts heap allocations of the whole process (global operator new is replaced in
// AllocationCounter.cpp), so a benchmark can report allocations per frame.
#include <cstddef>

struct AllocationCount {
    std::size_t allocations;
};

namespace AllocationCounter {
AllocationCount Snapshot();
}
