#pragma once
// The physics library's heap: every block the library allocates comes from here.
//
// The library allocates and frees small blocks as objects come and go (tree nodes, pair
// algorithms, manifolds). Freed blocks are kept by size for the next request, so a steady frame
// takes nothing new from the heap. Blocks above the largest size class come from the heap and go
// back to it. The allocator is installed while the program starts, before the library allocates
// anything: every block it frees must be one handed out here.

#include <cstddef>

namespace BulletHeap {

// Installs the allocator if it is not yet (it is, from the start; calling this keeps this file
// linked into every program that makes a world).
bool Install();

// Blocks taken from the heap so far in this process.
std::size_t HeapBlocks();

}  // namespace BulletHeap
