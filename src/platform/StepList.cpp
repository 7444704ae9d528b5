// Per-hook update lists of the frame loop.
#include "platform/StepList.h"

#include <algorithm>

#include "platform/SceneGraph.h"

namespace {
// A member's slot: its index in the settled list, or kNone, or -2 - its index in the joiners.
constexpr int kNone = -1;
// Joiner 0 is stored as -2 and joiner 1 as -3, which leaves -1 free for kNone; JoiningIndex
// reverses this.
constexpr int JoiningSlot(size_t index) {
    return -2 - static_cast<int>(index);
}
constexpr size_t JoiningIndex(int slot) {
    return static_cast<size_t>(-2 - slot);
}
}  // namespace

bool StepList::StepsBefore(const Component* a, const Component* b) {
    if (a->_objectOrder != b->_objectOrder)
        return a->_objectOrder < b->_objectOrder;
    return a->_componentOrder < b->_componentOrder;
}

// Each kind has its own slot in the component, so one component can be in several lists at once.
int& StepList::SlotOf(Component& c) const {
    return c._stepSlots[_kind];
}

void StepList::Join(Component& c) {
    int& slot = SlotOf(c);
    if (slot != kNone)
        return;
    slot = JoiningSlot(_joining.size());
    _joining.push_back(&c);
}

void StepList::Leave(Component& c) {
    int& slot = SlotOf(c);
    if (slot >= 0) {
        const size_t index = static_cast<size_t>(slot);
        // Nulled rather than erased, so a pass under way keeps its indices. The lowest hole is
        // remembered because Settle need not touch anything before it.
        _items[index] = nullptr;
        if (_holes == 0 || index < _firstHole)
            _firstHole = index;
        ++_holes;
    } else if (slot != kNone) {
        _joining[JoiningIndex(slot)] = nullptr;
    }
    slot = kNone;
}

void StepList::Expect() {
    ++_expected;
    if (_items.capacity() >= _expected)
        return;
    // Doubling: a scene of n components reserves about log n times.
    const size_t room = std::max(_expected, 2 * _items.capacity());
    // All three vectors get the same room, since any of them may have to hold every member during
    // a join or a merge.
    _items.reserve(room);
    _joining.reserve(room);
    _merged.reserve(room);
}

void StepList::Forget() {
    if (_expected > 0)
        --_expected;
}

size_t StepList::memberCount() const {
    const auto present = [](const Component* c) { return c != nullptr; };
    return static_cast<size_t>(std::count_if(_items.begin(), _items.end(), present) +
                               std::count_if(_joining.begin(), _joining.end(), present));
}

void StepList::Settle() {
    if (_holes == 0 && _joining.empty())
        return;
    size_t renumberFrom = _items.size();
    if (_holes > 0) {
        const auto first = _items.begin() + static_cast<std::ptrdiff_t>(_firstHole);
        // Holes must go before the search below, because StepsBefore dereferences both of its
        // arguments.
        _items.erase(std::remove(first, _items.end(), nullptr), _items.end());
        renumberFrom = _firstHole;
        _holes = 0;
    }
    _joining.erase(std::remove(_joining.begin(), _joining.end(), nullptr), _joining.end());
    if (!_joining.empty()) {
        std::sort(_joining.begin(), _joining.end(), StepsBefore);
        // New objects step last: most joins append.
        const auto at =
            std::lower_bound(_items.begin(), _items.end(), _joining.front(), StepsBefore);
        const size_t insertAt = static_cast<size_t>(at - _items.begin());
        if (at == _items.end()) {
            _items.insert(_items.end(), _joining.begin(), _joining.end());
        } else {
            // Only the tail from the insertion point is merged. With settled orders 1, 3, 5 and a
            // joiner 4, the merge yields 4, 5, the list is cut to 1, 3, and the two are appended.
            _merged.clear();
            std::merge(at, _items.end(), _joining.begin(), _joining.end(),
                       std::back_inserter(_merged), StepsBefore);
            _items.resize(insertAt);
            _items.insert(_items.end(), _merged.begin(), _merged.end());
        }
        renumberFrom = std::min(renumberFrom, insertAt);
        _joining.clear();
    }
    // Slots before this index are still right. Joiners swap their negative slot for a settled
    // index here, which Leave needs to find them.
    Renumber(renumberFrom);
}

void StepList::Renumber(size_t from) {
    for (size_t i = from; i < _items.size(); ++i)
        SlotOf(*_items[i]) = static_cast<int>(i);
}
