#pragma once
// The update-method list of one step hook: the live, enabled, started components whose type
// overrides it, in step order (objects in creation order, then components in the order they were
// added to their object). The frame loop walks only these, so objects with nothing to step cost
// nothing per frame.
//
// Rules while a pass walks the list:
//   - a component that leaves (disabled, deactivated, destroyed) is skipped from then on;
//   - a component that joins (started, or enabled again) takes its first step of this kind in the
//     next pass of it, never in the pass under way;
//   - the list itself only changes in Settle, at the start of a pass, and keeps its capacity, so
//     a steady frame allocates nothing;
//   - it keeps room for every created component that overrides its hook (Expect), joined or not,
//     so that components created up front (pooled copies) join later without allocating.

#include <cstddef>
#include <vector>

class Component;

class StepList {
public:
    // `kind` is the hook's index (0 physics, 1 frame, 2 late), naming the slot the list keeps in
    // each member component.
    explicit StepList(int kind) : _kind(kind) {}
    StepList(const StepList&) = delete;
    StepList& operator=(const StepList&) = delete;

    // Idempotent; joining takes effect at the next Settle.
    void Join(Component& c);
    // Idempotent; takes effect at once.
    void Leave(Component& c);
    // Applies the joins and leaves since the last settle, keeping the step order.
    void Settle();
    // One more, or one fewer, created component that may join.
    void Expect();
    void Forget();

    // During a pass: entries [0, size()) as settled at its start; null where one has left.
    size_t size() const { return _items.size(); }
    Component* at(size_t i) const { return _items[i]; }
    // Members, settled or not; for tests.
    size_t memberCount() const;

private:
    static bool StepsBefore(const Component* a, const Component* b);
    int& SlotOf(Component& c) const;
    void Renumber(size_t from);

    int _kind;
    std::vector<Component*> _items;    // settled, in step order
    std::vector<Component*> _joining;  // joined since the last settle, in no order
    std::vector<Component*> _merged;   // scratch for Settle, kept for its capacity
    size_t _holes = 0;
    size_t _firstHole = 0;
    size_t _expected = 0;
};
