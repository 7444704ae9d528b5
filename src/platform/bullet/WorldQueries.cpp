// The scene queries (see WorldQueries.h).
#include "platform/bullet/WorldQueries.h"

#include <algorithm>

#include "platform/bullet/BulletConvert.h"

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter filter;
    int childIndex = -1;
    RayCallback(const btVector3& from, const btVector3& to, QueryFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    // Takes the place of the library's own group and mask test. A refused object is skipped before
    // its shape is tested, so it cannot hide an accepted one behind it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape the library passes the child's index in m_triangleIndex. It reports
        // a hit when it is closer than the last one, so the index left at the end belongs to the
        // closest hit. No shape info gives -1, the value for a collider that is an object of its
        // own.
        childIndex = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Adds a hit to `results`, nearest first, keeping the nearest hit of each collider.
void InsertHit(RaycastHit* results, int capacity, int& count, const RaycastHit& hit) {
    // One collider can be hit through several shapes. A nearer hit removes the old entry, closes
    // the gap and is then inserted like a new one; a farther or equal hit is dropped.
    for (int i = 0; i < count; ++i) {
        if (results[i].collider == hit.collider) {
            if (hit.distance >= results[i].distance)
                return;
            for (int k = i; k + 1 < count; ++k)
                results[k] = results[k + 1];
            --count;
            break;
        }
    }
    // With capacity 3 and distances 1, 4, 6, a hit at 2 moves `at` from 3 down to 1. `last` is 2,
    // so 4 shifts into the final slot, 6 falls off and count stays 3. Equal distances keep their
    // order of arrival, and a capacity of 0 returns before anything is written.
    int at = count;
    while (at > 0 && results[at - 1].distance > hit.distance)
        --at;
    if (at >= capacity)
        return;
    const int last = std::min(count, capacity - 1);
    for (int k = last; k > at; --k)
        results[k] = results[k - 1];
    results[at] = hit;
    count = std::min(count + 1, capacity);
}

}  // namespace

bool WorldQueries::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers) {
    _world.Sync();
    const float len = QueryLength(maxDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction * len);
    RayCallback cb(from, to, QueryFilter{&_world, layerMask, hitTriggers});
    _world.world.rayTest(from, to, cb);
    // The same callback goes on to the parked objects, so the closest fraction carries over and a
    // parked object wins by being nearer.
    _world.parked.RayTest(from, to, cb);
    if (!cb.hasHit())
        return false;
    Collider* c = _world.ColliderOf(cb.m_collisionObject, cb.childIndex);
    if (c == nullptr)
        return false;
    hit.collider = c;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // The fraction runs along direction * len, so this is a world distance when `direction` has
    // unit length.
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

int WorldQueries::SphereCastAll(Vec3 origin, float radius, Vec3 direction, RaycastHit* results,
                                int capacity, float maxDistance, int layerMask, bool hitTriggers) {
    _world.Sync();
    const float len = QueryLength(maxDistance);
    const CoreShape sphere = CoreShape::Sphere(ToBt(origin), Extent(radius));
    const btVector3 move = ToBt(direction * len);
    btVector3 min;
    btVector3 max;
    // Covers both ends of the move: bounds of -1..1 moved by 5 become -1..6. They gather
    // candidates; SweepCore decides.
    SweptBounds(sphere, move, min, max);
    const QueryFilter filter{&_world, layerMask, hitTriggers};
    int count = 0;
    ForEachCore(_world, filter, min, max,
                [&](const btCollisionObject* o, int child, const CoreShape& other) {
                    CoreSweepHit h;
                    // Shapes it starts in are not hits.
                    if (!SweepCore(sphere, move, other, h) || h.fraction <= 0.0f)
                        return;
                    Collider* c = _world.ColliderOf(o, child);
                    if (c == nullptr)
                        return;
                    RaycastHit hit;
                    hit.collider = c;
                    hit.point = FromBt(h.point);
                    hit.normal = FromBt(h.normal).normalized();
                    hit.distance = h.fraction * len;
                    InsertHit(results, capacity, count, hit);
                });
    return count;
}

int WorldQueries::OverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                                int layerMask, bool hitTriggers) {
    _world.Sync();
    const CoreShape sphere = CoreShape::Sphere(ToBt(center), Extent(radius));
    btVector3 min;
    btVector3 max;
    sphere.Bounds(min, max);
    const QueryFilter filter{&_world, layerMask, hitTriggers};
    int count = 0;
    ForEachCore(_world, filter, min, max,
                [&](const btCollisionObject* o, int child, const CoreShape& other) {
                    // Capacity is tested first, so a full buffer skips the geometry test for the
                    // remaining shapes. Which colliders fill it follows the trees' order, not
                    // distance.
                    if (count >= capacity || !CoresTouch(sphere, other))
                        return;
                    Collider* c = _world.ColliderOf(o, child);
                    if (c == nullptr)
                        return;
                    // Several touching shapes can belong to one collider, which takes a single
                    // slot.
                    for (int k = 0; k < count; ++k) {
                        if (results[k] == c)
                            return;
                    }
                    results[count++] = c;
                });
    return count;
}
