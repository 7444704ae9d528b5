#pragma once
// Heap allocations of the whole test binary so far: TweenAllocationCounter.cpp replaces the global
// operator new with one that counts (and otherwise behaves as the standard one).

long TweenAllocationCount();
