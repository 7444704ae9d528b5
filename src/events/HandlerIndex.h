#pragma once
// Where in a handler list the last handler equal to a given one sits: an open-addressing hash
// table from a handler's identity (receiver and operation) to its position. It lets a list of n
// handlers remove one in constant time instead of searching n, so n components that subscribe
// when enabled and unsubscribe when disabled (a scene being torn down) cost n, not n squared.
//
// Keeps its room when cleared and when entries go; grows (doubling) only past its largest size.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vexoEventSystem {

// A handler's identity, the same for every payload type: what handler equality compares.
struct HandlerKey {
    const void* receiver = nullptr;
    std::uintptr_t invoke = 0;
    unsigned char operation[2 * sizeof(void*)] = {};

    bool operator==(const HandlerKey& o) const {
        return receiver == o.receiver && invoke == o.invoke &&
               std::memcmp(operation, o.operation, sizeof(operation)) == 0;
    }
};

class HandlerIndex {
public:
    static constexpr int kNone = -1;

    // Position stored for `key`, or kNone.
    int Find(const HandlerKey& key) const;
    // Stores `position` for `key`, replacing what was stored.
    void Set(const HandlerKey& key, int position);
    void Erase(const HandlerKey& key);
    // Drops every entry, keeping the room.
    void Clear();
    // Room for `count` entries without growing.
    void Reserve(std::size_t count);
    std::size_t size() const { return _count; }

private:
    struct Slot {
        HandlerKey key;
        int position = kNone;  // kNone: empty
    };
    static std::size_t Hash(const HandlerKey& key);
    std::size_t SlotOf(const HandlerKey& key) const;
    void Grow();

    std::vector<Slot> _slots;  // a power of two long, at most half full
    std::size_t _count = 0;
};

}  // namespace vexoEventSystem
