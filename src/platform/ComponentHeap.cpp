// Size-class slabs for components.
#include "platform/ComponentHeap.h"

#include <array>
#include <new>

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 512;  // larger components come from the global heap
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargest / kGranule;

// A freed block stores the link in its own first bytes, so the free list needs no memory of its
// own.
struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
};

std::array<SizeClass, kClasses>& Classes() {
    static std::array<SizeClass, kClasses> classes{};
    return classes;
}

std::size_t ClassOf(std::size_t size) {
    // Rounds up to whole granules and counts from zero: 16 bytes give class 0, 17 give 1 and 512
    // give 31, the last. A size of 0 would wrap around, so both callers turn it away first.
    return (size + kGranule - 1) / kGranule - 1;
}
}  // namespace

void* ComponentHeap::Allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest)
        return ::operator new(size);
    const std::size_t index = ClassOf(size);
    const std::size_t blockBytes = (index + 1) * kGranule;
    SizeClass& sc = Classes()[index];
    if (sc.free != nullptr) {
        FreeBlock* b = sc.free;
        sc.free = b->next;
        return b;
    }
    // A tail too short for another block is left unused: 48-byte blocks fill 65520 of 65536 bytes.
    if (sc.bump == nullptr || sc.bump + blockBytes > sc.end) {
        // Slabs stay for the life of the process; their blocks are reused through the free list.
        sc.bump = static_cast<char*>(::operator new(kSlabBytes));
        sc.end = sc.bump + kSlabBytes;
    }
    void* block = sc.bump;
    sc.bump += blockBytes;
    return block;
}

// `size` must fall in the same class as the size given to Allocate, because the block carries no
// record of the list it belongs to.
void ComponentHeap::Free(void* block, std::size_t size) noexcept {
    if (block == nullptr)
        return;
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    SizeClass& sc = Classes()[ClassOf(size)];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = sc.free;
    sc.free = b;
}
