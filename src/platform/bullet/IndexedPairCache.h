#pragma once
// The broadphase's pair cache, with each object's partners kept beside it. The library's own
// cache walks every pair to forget the pairs of one object that leaves the world, so a scene of n
// objects torn down costs n times its pairs; this one visits only that object's partners.
//
// Each pair is two linked nodes, one in each object's list, taken from one pool of nodes, so
// objects that come and go (pooled rails) cost no allocation once the pool holds as many pairs
// as the world has had at once. An object's list is found through its collision object's third
// user index (-1: no pairs).

#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <vector>

class IndexedPairCache final : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                               btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // Room for the pairs of `objects` objects, a few each, so that the world's objects touching
    // one another during play takes no allocation; called as objects are made (doubling).
    void ReserveFor(size_t objects);

    // Partners of `proxy` (tests).
    int partnerCount(const btBroadphaseProxy* proxy) const;

private:
    static constexpr int kNone = -1;
    struct Node {
        btBroadphaseProxy* partner;
        int next;
        int prev;
        int twin;  // the same pair in the partner's list
    };
    struct List {
        int head = kNone;
        int count = 0;
    };

    static btCollisionObject* ObjectOf(const btBroadphaseProxy* proxy) {
        return static_cast<btCollisionObject*>(proxy->m_clientObject);
    }
    int ListOf(const btBroadphaseProxy* proxy) const { return ObjectOf(proxy)->getUserIndex3(); }
    int ListMade(btBroadphaseProxy* proxy);
    void Push(int list, int node);
    void Unlink(int list, int node);
    void Link(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1);
    void Forget(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1);
    void ReleaseIfEmpty(btBroadphaseProxy* proxy);

    std::vector<Node> _nodes;
    int _freeNode = kNone;
    std::vector<List> _lists;
    std::vector<int> _freeLists;
};
