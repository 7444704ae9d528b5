#pragma once
// Rays, sphere casts and sphere overlaps against the world's colliders, parked ones included.
//
// The library's broadphase and the parked tree find the candidates; a filter (layer mask,
// triggers or not, a collider to leave out, the layer matrix of a moving controller) says which
// count. Sphere casts and overlaps work on the shapes' cores in closed form (CoreShape.h); rays
// go to the library (for parked objects, to its single-object ray test). Results go into the
// caller's buffers: a query never allocates.

#include <btBulletCollisionCommon.h>

#include <type_traits>

#include "platform/Physics.h"
#include "platform/bullet/BulletShapes.h"
#include "platform/bullet/BulletWorld.h"
#include "platform/bullet/CoreShape.h"

// Which library objects a query sees.
struct QueryFilter {
    const BulletWorld* world;
    int layerMask;
    bool hitTriggers;
    const btCollisionObject* ignore = nullptr;
    bool solidOnly = false;
    int selfLayer = -1;  // a controller's layer: the layer matrix applies

    bool Accept(const btCollisionObject* o) const {
        if (o == ignore)
            return false;
        if (o->getUserIndex() == kBodyObject) {
            const auto& b = *world->bodies[static_cast<size_t>(o->getUserIndex2())];
            if (b.rb == nullptr || b.children.empty())
                return false;
            const int layer = b.rb->sceneObject().layer();
            if (selfLayer >= 0 && !world->layers.Collide(selfLayer, layer))
                return false;
            return LayerMask(layerMask).Contains(layer);
        }
        if (o->getUserIndex() != kColliderObject)
            return false;
        const auto& e = *world->colliders[static_cast<size_t>(o->getUserIndex2())];
        if (e.collider == nullptr)
            return false;
        if (e.trigger && (!hitTriggers || solidOnly))
            return false;
        const int layer = e.collider->sceneObject().layer();
        if (selfLayer >= 0 && !world->layers.Collide(selfLayer, layer))
            return false;
        return LayerMask(layerMask).Contains(layer);
    }
};

// Calls visit(object, leafBounds) for every object of the library's world and of the parked tree
// whose bounds in its tree (leafBounds) meet [min, max], in the trees' order.
template <class Visit>
void ForEachObjectLeaf(BulletWorld& world, const btVector3& min, const btVector3& max,
                       Visit&& visit) {
    using V = std::remove_reference_t<Visit>;
    struct Callback : btBroadphaseAabbCallback {
        V* visitor;
        bool process(const btBroadphaseProxy* proxy) override {
            (*visitor)(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                       static_cast<const btDbvtProxy*>(proxy)->leaf->volume);
            return true;
        }
    };
    Callback cb;
    cb.visitor = &visit;
    world.broadphase.aabbTest(min, max, cb);
    world.parked.ForEachParkedLeaf(btDbvtVolume::FromMM(min, max), visit);
}

// The same without the leaf bounds: visit(object).
template <class Visit>
void ForEachObject(BulletWorld& world, const btVector3& min, const btVector3& max, Visit&& visit) {
    ForEachObjectLeaf(world, min, max,
                      [&](const btCollisionObject* o, const btDbvtVolume&) { visit(o); });
}

// Calls visit(object, child, core) for every shape the filter accepts whose bounds meet
// [min, max]: each part of a body (child is its index) or a collider of its own (child -1).
template <class Visit>
void ForEachCore(BulletWorld& world, const QueryFilter& filter, const btVector3& min,
                 const btVector3& max, Visit&& visit) {
    ForEachObject(world, min, max, [&](const btCollisionObject* o) {
        if (!filter.Accept(o))
            return;
        const bool compound = o->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
        ForEachPart(*o, [&](int child, const CoreShape& core) {
            if (compound) {
                btVector3 lo;
                btVector3 hi;
                core.Bounds(lo, hi);
                if (!TestAabbAgainstAabb2(lo, hi, min, max))
                    return;
            }
            visit(o, child, core);
        });
    });
}

// The bounds of a core over a move by `delta`.
inline void SweptBounds(const CoreShape& core, const btVector3& delta, btVector3& min,
                        btVector3& max) {
    core.Bounds(min, max);
    btVector3 lo;
    btVector3 hi;
    core.Shifted(delta).Bounds(lo, hi);
    min.setMin(lo);
    max.setMax(hi);
}

class WorldQueries {
public:
    explicit WorldQueries(BulletWorld& world) : _world(world) {}

    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                 bool hitTriggers);
    // Hits nearest first, the nearest of each collider; shapes the sphere starts in are not hit.
    int SphereCastAll(Vec3 origin, float radius, Vec3 direction, RaycastHit* results, int capacity,
                      float maxDistance, int layerMask, bool hitTriggers);
    // The first `capacity` colliders the sphere touches.
    int OverlapSphere(Vec3 center, float radius, Collider** results, int capacity, int layerMask,
                      bool hitTriggers);

private:
    BulletWorld& _world;
};
