// The block heap the physics library allocates from: size classes of 16 bytes up to 1008, each a
// free list of blocks the library gave back. A block carries its class in a 16-byte header, so
// freeing needs no size; class 0 marks a block that came straight from the heap.
#include "platform/bullet/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<std::size_t> g_heapBlocks{0};

class BlockPool {
public:
    void* Take(std::size_t size) {
        const std::size_t cls = (std::max<std::size_t>(size, 1) + kGranule - 1) / kGranule;
        std::lock_guard lock(_mutex);
        if (cls < kClasses && _free[cls] != nullptr) {
            void* block = _free[cls];
            _free[cls] = *static_cast<void**>(block);
            return block;
        }
        g_heapBlocks.fetch_add(1, std::memory_order_relaxed);
        const std::size_t bytes = cls < kClasses ? cls * kGranule : size;
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
        if (header == nullptr)
            return nullptr;
        header->cls = cls < kClasses ? cls : 0;
        return header + 1;
    }

    void Give(void* block) {
        if (block == nullptr)
            return;
        Header* header = static_cast<Header*>(block) - 1;
        if (header->cls == 0) {
            std::free(header);
            return;
        }
        std::lock_guard lock(_mutex);
        *static_cast<void**>(block) = _free[header->cls];
        _free[header->cls] = block;
    }

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 64;  // blocks up to 1008 bytes are kept
    struct alignas(16) Header {
        std::size_t cls;  // 0: straight from and back to the heap
    };
    std::mutex _mutex;
    void* _free[kClasses] = {};
};

BlockPool& Pool() {
    static BlockPool* pool = new BlockPool;  // outlives every world, also at exit
    return *pool;
}
void* PooledAlloc(size_t size) {
    return Pool().Take(size);
}
void PooledFree(void* p) {
    Pool().Give(p);
}

// Set before the library allocates anything: blocks it frees must be blocks we handed out.
const bool g_allocatorInstalled = [] {
    btAlignedAllocSetCustom(PooledAlloc, PooledFree);
    return true;
}();

}  // namespace

bool BulletHeap::Install() {
    return g_allocatorInstalled;
}

std::size_t BulletHeap::HeapBlocks() {
    return g_heapBlocks.load(std::memory_order_relaxed);
}
