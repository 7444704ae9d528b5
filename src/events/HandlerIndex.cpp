#include "events/HandlerIndex.h"

#include <utility>

namespace vexoEventSystem {

std::size_t HandlerIndex::Hash(const HandlerKey& key) {
    // The identity's words, each multiplied in and folded (receivers that differ only in a few
    // address bits still spread).
    std::uint64_t words[2 + sizeof(key.operation) / sizeof(std::uint64_t)];
    words[0] = reinterpret_cast<std::uintptr_t>(key.receiver);
    words[1] = key.invoke;
    std::memcpy(&words[2], key.operation, sizeof(key.operation));
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const std::uint64_t w : words) {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

// The slot holding `key`, or the empty slot where it would go.
std::size_t HandlerIndex::SlotOf(const HandlerKey& key) const {
    const std::size_t mask = _slots.size() - 1;
    std::size_t i = Hash(key) & mask;
    while (_slots[i].position != kNone && !(_slots[i].key == key))
        i = (i + 1) & mask;
    return i;
}

int HandlerIndex::Find(const HandlerKey& key) const {
    if (_count == 0)
        return kNone;
    return _slots[SlotOf(key)].position;
}

void HandlerIndex::Set(const HandlerKey& key, int position) {
    if ((_count + 1) * 2 > _slots.size())
        Grow();
    Slot& slot = _slots[SlotOf(key)];
    if (slot.position == kNone) {
        slot.key = key;
        ++_count;
    }
    slot.position = position;
}

void HandlerIndex::Erase(const HandlerKey& key) {
    if (_count == 0)
        return;
    const std::size_t mask = _slots.size() - 1;
    std::size_t hole = SlotOf(key);
    if (_slots[hole].position == kNone)
        return;
    _slots[hole].position = kNone;
    --_count;
    // Linear probing without tombstones: pull back the entries of the run that the hole would
    // cut off from their home slot.
    for (std::size_t i = (hole + 1) & mask; _slots[i].position != kNone; i = (i + 1) & mask) {
        const std::size_t home = Hash(_slots[i].key) & mask;
        const bool homeInGap = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (homeInGap)
            continue;
        _slots[hole] = _slots[i];
        _slots[i].position = kNone;
        hole = i;
    }
}

void HandlerIndex::Clear() {
    for (Slot& slot : _slots)
        slot.position = kNone;
    _count = 0;
}

void HandlerIndex::Reserve(std::size_t count) {
    while (_slots.size() < 2 * count)
        Grow();
}

void HandlerIndex::Grow() {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    _count = 0;
    for (const Slot& slot : old) {
        if (slot.position != kNone)
            Set(slot.key, slot.position);
    }
}

}  // namespace vexoEventSystem
