#pragma once
// Where components live: size-class slabs (the object pool pattern for the engine's own objects).
// Components of one size made one after another sit next to each other, so the frame loop's step
// lists, which run in creation order, walk memory in order instead of hopping across the heap.
// Blocks are reused for components of the same size class; slabs are never given back. Single
// threaded, like the engine. Sanitizer builds use the global heap, so that every component is
// still checked on its own.

#include <cstddef>

namespace ComponentHeap {
void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;
}  // namespace ComponentHeap
