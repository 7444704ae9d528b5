#pragma once
// Rebalancing the broadphase's tree of colliders at rest.
//
// Colliders that do not move settle in the broadphase's tree of fixed objects, which the library
// fills one insertion at a time: a yard of a few thousand triggers becomes a deep, lopsided tree
// that every controller sweep and every moved object walks. A few steps after a batch of resting
// colliders was added (at least an eighth of the tree's size, so a spawner adding one at a time
// does not set it off every time), the tree is rebuilt balanced, top-down.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

class RestingTreeBalancer {
public:
    // A collider that rests was added in step `step`.
    void Added(long long step) {
        if (_added++ == 0)
            _addedAt = step;
    }
    // After step `step`: rebuilds the tree if a batch has settled into it.
    void Rebalance(btDbvtBroadphase& broadphase, long long step);

    // Depth of the tree (a balanced one is about twice the base-2 logarithm of its leaves).
    static int Depth(const btDbvtBroadphase& broadphase);

private:
    // An object that stops moving reaches the fixed tree within this many broadphase passes.
    static constexpr long long kSettleSteps = btDbvtBroadphase::STAGECOUNT + 1;
    // Below this many leaves a subtree is built bottom-up, which costs the cube of its size.
    static constexpr int kBottomUpLeaves = 16;

    int _added = 0;          // since the last rebalance
    long long _addedAt = 0;  // the step of the first of them
};
