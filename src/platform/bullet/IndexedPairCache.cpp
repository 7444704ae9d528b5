/*
 * Keeps a list of partners for each object in step with the library's hashed pair cache. Adding
 * and removing go to the base class first, and its pair count tells whether the lists must follow:
 * Link enters a new pair on both sides, Forget takes it off both. Lists and nodes are named by
 * index and reused through free lists, so the vectors may grow without breaking a link. An object
 * owns a list exactly while it has a pair.
 */
#include "platform/bullet/IndexedPairCache.h"

#include <algorithm>
#include <utility>

// The caller must push a node straight after: removeOverlappingPairsContainingProxy reads the head
// of a list without testing it for kNone.
int IndexedPairCache::ListMade(btBroadphaseProxy* proxy) {
    int list = ListOf(proxy);
    if (list != kNone)
        return list;
    if (!_freeLists.empty()) {
        list = _freeLists.back();
        _freeLists.pop_back();
    } else {
        list = static_cast<int>(_lists.size());
        _lists.emplace_back();
    }
    _lists[static_cast<size_t>(list)] = List{};
    ObjectOf(proxy)->setUserIndex3(list);
    return list;
}

void IndexedPairCache::ReleaseIfEmpty(btBroadphaseProxy* proxy) {
    const int list = ListOf(proxy);
    if (list == kNone || _lists[static_cast<size_t>(list)].count > 0)
        return;
    _freeLists.push_back(list);
    // Cleared with the release, or the object would go on using a list that ListMade may hand to
    // another.
    ObjectOf(proxy)->setUserIndex3(kNone);
}

void IndexedPairCache::Push(int list, int node) {
    List& l = _lists[static_cast<size_t>(list)];
    Node& n = _nodes[static_cast<size_t>(node)];
    n.prev = kNone;
    n.next = l.head;
    if (l.head != kNone)
        _nodes[static_cast<size_t>(l.head)].prev = node;
    l.head = node;
    ++l.count;
}

void IndexedPairCache::Unlink(int list, int node) {
    List& l = _lists[static_cast<size_t>(list)];
    Node& n = _nodes[static_cast<size_t>(node)];
    if (n.prev != kNone)
        _nodes[static_cast<size_t>(n.prev)].next = n.next;
    else
        l.head = n.next;
    if (n.next != kNone)
        _nodes[static_cast<size_t>(n.next)].prev = n.prev;
    --l.count;
    n.next = _freeNode;
    _freeNode = node;
}

void IndexedPairCache::Link(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    // Both nodes are picked before either is filled, as each stores the other's index, and an
    // index still holds if push_back moves the pool. From an empty pool the first pair gets nodes
    // 0 and 1.
    int made[2];
    for (int& m : made) {
        if (_freeNode != kNone) {
            m = _freeNode;
            _freeNode = _nodes[static_cast<size_t>(m)].next;
        } else {
            m = static_cast<int>(_nodes.size());
            _nodes.push_back({});
        }
    }
    _nodes[static_cast<size_t>(made[0])].partner = proxy1;
    _nodes[static_cast<size_t>(made[0])].twin = made[1];
    _nodes[static_cast<size_t>(made[1])].partner = proxy0;
    _nodes[static_cast<size_t>(made[1])].twin = made[0];
    Push(ListMade(proxy0), made[0]);
    Push(ListMade(proxy1), made[1]);
}

void IndexedPairCache::Forget(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    int list0 = ListOf(proxy0);
    int list1 = ListOf(proxy1);
    if (list0 == kNone || list1 == kNone)
        return;
    // Searched from the side with fewer partners (a rail, not the ground it lies on).
    if (_lists[static_cast<size_t>(list1)].count < _lists[static_cast<size_t>(list0)].count) {
        // Proxies and lists change places together, since the walk looks for proxy1 in list0. With
        // 3 partners against 500, at most 3 nodes are looked at; the twin then gives the other
        // node without a search.
        std::swap(proxy0, proxy1);
        std::swap(list0, list1);
    }
    int node = _lists[static_cast<size_t>(list0)].head;
    while (node != kNone && _nodes[static_cast<size_t>(node)].partner != proxy1)
        node = _nodes[static_cast<size_t>(node)].next;
    if (node == kNone)
        return;
    const int twin = _nodes[static_cast<size_t>(node)].twin;
    Unlink(list0, node);
    Unlink(list1, twin);
    ReleaseIfEmpty(proxy0);
    ReleaseIfEmpty(proxy1);
}

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0,
                                                       btBroadphaseProxy* proxy1) {
    // The base also returns a pair it already held, so only a higher count marks a new one;
    // linking a pair twice would leave nodes behind after Forget.
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (pair != nullptr && getNumOverlappingPairs() > before)
        Link(proxy0, proxy1);
    return pair;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                              btDispatcher* dispatcher) {
    // The count shows a removal, not the result: the user data may be null for a pair that was
    // there.
    const int before = getNumOverlappingPairs();
    void* userData =
        btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (getNumOverlappingPairs() < before)
        Forget(proxy0, proxy1);
    return userData;
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                             btDispatcher* dispatcher) {
    // The head of the list each time, unlinked by its own nodes: the walk always ends.
    for (int list = ListOf(proxy); list != kNone; list = ListOf(proxy)) {
        const int head = _lists[static_cast<size_t>(list)].head;
        const Node node = _nodes[static_cast<size_t>(head)];
        // The base version is named so that Forget does not search for nodes already known here.
        btHashedOverlappingPairCache::removeOverlappingPair(proxy, node.partner, dispatcher);
        Unlink(list, head);
        Unlink(ListOf(node.partner), node.twin);
        ReleaseIfEmpty(node.partner);
        // Sets the index to kNone after the last pair, which ends the loop.
        ReleaseIfEmpty(proxy);
    }
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const int list = ListOf(proxy);
    if (list == kNone)
        return;
    // Cleaning frees a pair's algorithm but leaves the pair, so the list stays unchanged during
    // the walk.
    for (int node = _lists[static_cast<size_t>(list)].head; node != kNone;
         node = _nodes[static_cast<size_t>(node)].next) {
        if (btBroadphasePair* pair = findPair(proxy, _nodes[static_cast<size_t>(node)].partner))
            cleanOverlappingPair(*pair, dispatcher);
    }
}

void IndexedPairCache::ReserveFor(size_t objects) {
    // Two nodes a pair, four pairs an object: a rail on the ground beside its neighbours.
    constexpr size_t kNodesPerObject = 8;
    // Doubling keeps a slowly growing count from moving the vector at each call: 65 objects at a
    // capacity of 64 reserve 128.
    if (_lists.capacity() < objects)
        _lists.reserve(std::max(objects, 2 * _lists.capacity()));
    if (_nodes.capacity() < kNodesPerObject * objects)
        _nodes.reserve(std::max(kNodesPerObject * objects, 2 * _nodes.capacity()));
    if (_freeLists.capacity() < objects)
        _freeLists.reserve(_lists.capacity());
}

int IndexedPairCache::partnerCount(const btBroadphaseProxy* proxy) const {
    const int list = ListOf(proxy);
    return list == kNone ? 0 : _lists[static_cast<size_t>(list)].count;
}
