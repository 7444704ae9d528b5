// Trigger touches from the cores (see TriggerTouches.h).
#include "platform/bullet/TriggerTouches.h"

#include "platform/bullet/BulletShapes.h"
#include "platform/bullet/BulletWorld.h"

void TriggerTouches::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                  const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // One side without contact response is enough to keep the pair away from the library's contact
    // solving.
    if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) &
          btCollisionObject::CF_NO_CONTACT_RESPONSE)) {
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    if (pair.m_algorithm != nullptr) {  // from before a side stopped responding
        // The dispatcher owns this memory, so the destructor is run by hand before the block goes
        // back to it. The pointer is then cleared so that the pair does not free it a second time.
        pair.m_algorithm->~btCollisionAlgorithm();
        d.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    // The cast holds only if this callback is installed on a TouchDispatcher whose touches pointer
    // is set.
    TriggerTouches& touches = *static_cast<TouchDispatcher&>(d).touches;
    // Where neither side moved or woke, the touches are as they were.
    if (!o0->isActive() && !o1->isActive())
        touches.Keep(*o0, *o1);
    else
        touches.Touch(*o0, *o1);
}

namespace {

// The colliders of an object's parts: the collider itself or each part of a body.
template <class Visit>
void ForEachPartCollider(const BulletWorld& world, const btCollisionObject& o, Visit&& visit) {
    // User index 2 of a body object is its slot in the world's bodies, and its children are
    // collider slots.
    if (o.getUserIndex() == kBodyObject) {
        const BodyEntry& b = *world.bodies[static_cast<size_t>(o.getUserIndex2())];
        for (int slot : b.children)
            visit(world.colliders[static_cast<size_t>(slot)]->collider);
        return;
    }
    if (Collider* c = world.ColliderOf(&o, -1))
        visit(c);
}

}  // namespace

// Passes on every combination of parts without testing shapes: a body of 3 parts against one of 2
// makes up to 6 calls.
void TriggerTouches::Keep(const btCollisionObject& o0, const btCollisionObject& o1) {
    ForEachPartCollider(_world, o0, [&](Collider* ca) {
        ForEachPartCollider(_world, o1, [&](Collider* cb) {
            if (ca == nullptr || cb == nullptr || ca == cb)
                return;
            _world.triggers.Keep(ca, cb);
        });
    });
}

// Tests part against part, since the library paired the objects only by their bounds. The part
// index picks the collider that each core belongs to.
void TriggerTouches::Touch(const btCollisionObject& o0, const btCollisionObject& o1) {
    ForEachPart(o0, [&](int i, const CoreShape& a) {
        Collider* ca = _world.ColliderOf(&o0, i);
        if (ca == nullptr)
            return;
        ForEachPart(o1, [&](int j, const CoreShape& b) {
            Collider* cb = _world.ColliderOf(&o1, j);
            // The pair as a whole has a trigger, but two solid parts in it may still meet here and
            // are skipped. These cheap checks come before the distance work.
            if (cb == nullptr || ca == cb || (!ca->isTrigger() && !cb->isTrigger()))
                return;
            if (!CoresTouch(a, b))
                return;
            _world.triggers.Touch(ca, cb);
        });
    });
}
