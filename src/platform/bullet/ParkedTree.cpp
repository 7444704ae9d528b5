// Parking what rests, and the touches of what is parked (see ParkedTree.h).
#include "platform/bullet/ParkedTree.h"

#include "platform/bullet/BulletWorld.h"

ParkedTree::ParkedTree(BulletWorld& world) : _world(world) {
    _queue.reserve(2048);
    _found.reserve(256);
}

// Grown on every side by the threshold the library adds to its own broadphase boxes, so a parked
// object is met at the same distance as one in the world.
btDbvtVolume ParkedTree::BoundsOf(const btCollisionObject& o) {
    btVector3 lo;
    btVector3 hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    return btDbvtVolume::FromMM(lo - margin, hi + margin);
}

// Entry and candidate get the same stamp, and ParkStill drops a candidate whose stamp differs from
// its entry's, so queueing again in a later step cancels the earlier candidate without a search.
void ParkedTree::Queue(ColliderEntry& e) {
    e.stillSince = _world.stepCount;
    _queue.push_back({e.collider->physicsSlot(), false, _world.stepCount});
}
void ParkedTree::Queue(BodyEntry& b) {
    b.stillSince = _world.stepCount;
    _queue.push_back({b.rb->physicsSlot(), true, _world.stepCount});
}

void ParkedTree::QueueSettled(BodyEntry& b) {
    b.stillSince = _world.stepCount - kParkSteps;
    _queue.push_back({b.rb->physicsSlot(), true, b.stillSince});
}

BodyEntry* ParkedTree::BodyOf(const btCollisionObject* o) const {
    return o->getUserIndex() == kBodyObject
               ? _world.bodies[static_cast<size_t>(o->getUserIndex2())].get()
               : nullptr;
}

void ParkedTree::Park(BodyEntry& b) {
    const btDbvtVolume bounds = BoundsOf(*b.body);
    _world.world.removeRigidBody(b.body.get());
    b.inBullet = false;
    b.restLeaf = _tree.insert(bounds, b.body.get());
}

// The flag makes RestOf treat the body as awake though it sits in the tree. _falling counts the
// flags, so clearing one goes with a decrement.
void ParkedTree::Fall(BodyEntry& b) {
    Park(b);
    b.falling = true;
    ++_falling;
}

void ParkedTree::Moved(BodyEntry& b, const btVector3& step) {
    // Its leaf is grown ahead of it, as the broadphase does for what moves, so that most steps
    // leave the tree alone.
    btDbvtVolume bounds = BoundsOf(*b.body);
    // The tree does nothing while the leaf's grown box still holds these bounds. They are read
    // from the body's transform, so the move must be set before this call.
    _tree.update(b.restLeaf, bounds, step, kFallMargin);
}

// For a falling body only, as the count drops without a test. The leaf gets its tight bounds back,
// and the body stays in the tree as a parked one.
void ParkedTree::Landed(BodyEntry& b) {
    btDbvtVolume bounds = BoundsOf(*b.body);
    _tree.update(b.restLeaf, bounds);
    b.falling = false;
    --_falling;
}

// Does nothing for a body that is not in the tree, so it may be called twice. Waking the body is
// left to the caller, as in FreeFall::GiveBack.
void ParkedTree::Unpark(BodyEntry& b) {
    if (b.restLeaf == nullptr)
        return;
    _tree.remove(b.restLeaf);
    b.restLeaf = nullptr;
    if (b.falling) {
        b.falling = false;
        --_falling;
    }
    _world.world.addRigidBody(b.body.get());
    b.inBullet = true;
    b.stillSince = -1;
}

// Unlike Unpark, this needs a leaf and does not put the body back in the library's world.
void ParkedTree::Leave(BodyEntry& b) {
    _tree.remove(b.restLeaf);
    b.restLeaf = nullptr;
    if (b.falling) {
        b.falling = false;
        --_falling;
    }
    _world.WakeTouching(*b.body);
}

void ParkedTree::Park(ColliderEntry& e) {
    const btDbvtVolume bounds = BoundsOf(e.object);
    _world.world.removeCollisionObject(&e.object);
    e.restLeaf = _tree.insert(bounds, &e.object);
}

void ParkedTree::Unpark(ColliderEntry& e) {
    if (e.restLeaf == nullptr)
        return;
    _tree.remove(e.restLeaf);
    e.restLeaf = nullptr;
    _world.world.addCollisionObject(&e.object);
    e.stillSince = -1;
}

// Nothing is woken here: ParkStill parks only triggers as colliders, and nothing rests on a
// trigger.
void ParkedTree::Leave(ColliderEntry& e) {
    _tree.remove(e.restLeaf);
    e.restLeaf = nullptr;
}

void ParkedTree::RouseTouching(const btCollisionObject& gone) {
    ForEachParked(BoundsOf(gone), [&](const btCollisionObject* p) {
        if (BodyEntry* b = BodyOf(p); b != nullptr && p != &gone)
            _found.push_back(b);
    });
    // Roused after the walk, so that the tree does not change under it.
    for (BodyEntry* b : _found)
        _world.Rouse(*b);
    _found.clear();
}

bool ParkedTree::NearAwakeSolid(const btCollisionObject& o) const {
    struct Callback : btBroadphaseAabbCallback {
        const BulletWorld* world;
        const btCollisionObject* self;
        bool found = false;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* x = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (x != self && x->isActive() && Solid(*x) && world->PairWanted(x, self))
                found = true;
            return !found;
        }
    };
    Callback cb;
    cb.world = &_world;
    cb.self = &o;
    const btDbvtVolume bounds = BoundsOf(o);
    _world.broadphase.aabbTest(bounds.Mins(), bounds.Maxs(), cb);
    return cb.found;
}

void ParkedTree::ParkStill() {
    const long long step = _world.stepCount;
    while (_head < _queue.size() && _queue[_head].since + kParkSteps <= step) {
        const Candidate c = _queue[_head++];
        const size_t slot = static_cast<size_t>(c.slot);
        if (c.body) {
            BodyEntry* b = slot < _world.bodies.size() ? _world.bodies[slot].get() : nullptr;
            if (b == nullptr || b->stillSince != c.since || !b->inBullet || b->rb->isKinematic() ||
                b->body->isActive()) {
                continue;
            }
            // Parked beside an awake solid, the body could be taken out again at once by
            // TouchParked, so it waits at least kParkSteps more.
            if (NearAwakeSolid(*b->body)) {
                Queue(*b);
                continue;
            }
            Park(*b);
        } else {
            ColliderEntry* e =
                slot < _world.colliders.size() ? _world.colliders[slot].get() : nullptr;
            if (e == nullptr || e->stillSince != c.since || !e->inWorld || e->body >= 0 ||
                !e->trigger || e->controller || e->restLeaf != nullptr || e->object.isActive()) {
                continue;
            }
            Park(*e);
        }
    }
    if (_head == _queue.size()) {
        _queue.clear();
        _head = 0;
    } else if (_head >= 1024 && _head * 2 >= _queue.size()) {
        // Erasing moves what is left, so it waits until at least half the queue is done: with
        // _head at 1500, a queue of 2600 is cut to 1100, and one of 4000 is left alone.
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(_head));
        _head = 0;
    }
}

// The library does not see what is parked, so the awake objects of its world are tested against
// the tree here. A parked body met by a solid goes back to the library; a meeting with a trigger
// on either side is recorded as a touch.
void ParkedTree::TouchParked() {
    if (_tree.m_root == nullptr)
        return;
    const btCollisionObjectArray& objects = _world.world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* x = objects[i];
        if (!x->isActive())
            continue;
        btVector3 lo = x->getBroadphaseHandle()->m_aabbMin;
        btVector3 hi = x->getBroadphaseHandle()->m_aabbMax;
        if (const btRigidBody* rb = btRigidBody::upcast(x);
            rb != nullptr && !rb->isStaticOrKinematicObject()) {
            // Where it gets to in this step.
            const btVector3 d = rb->getLinearVelocity() * _world.fixedDeltaTime;
            // Only the side it moves towards grows: at -5 along y and a step of 0.02, a lo.y of
            // 1.0 becomes 0.9 and hi.y stays.
            lo.setMin(lo + d);
            hi.setMax(hi + d);
        }
        const bool solid = Solid(*x);
        ForEachParked(btDbvtVolume::FromMM(lo, hi), [&](const btCollisionObject* p) {
            if (!_world.PairWanted(x, p))
                return;
            if (BodyEntry* b = BodyOf(p); b != nullptr && solid) {
                _found.push_back(b);
                return;
            }
            _world.touches.Touch(*x, *p);
        });
    }
    // Unparking changes both the tree and the object array walked above, so it waits until here. A
    // body met by two objects is listed twice, and the second Unpark returns at once.
    for (BodyEntry* b : _found)
        Unpark(*b);
    _found.clear();
    // When both objects rest and at least one is parked, neither the library nor the walk above
    // reports their touch, so the pair is kept here. Two that are Still are both in the library's
    // world and are left to it.
    _world.triggers.KeepWhere([&](const Collider& a, const Collider& b) {
        const Rest ra = RestOf(a);
        const Rest rb = RestOf(b);
        return ra != Rest::Awake && rb != Rest::Awake && (ra == Rest::Parked || rb == Rest::Parked);
    });
}

ParkedTree::Rest ParkedTree::RestOf(const Collider& c) const {
    const ColliderEntry* e = _world.EntryOf(c);
    // A collider with no entry, or whose entry now belongs to another, counts as awake, so its
    // pairs are not kept.
    if (e == nullptr || e->collider != &c || !e->inWorld)
        return Rest::Awake;
    if (e->body >= 0) {
        const BodyEntry& b = *_world.bodies[static_cast<size_t>(e->body)];
        if (b.restLeaf != nullptr)
            return b.falling ? Rest::Awake : Rest::Parked;
        return b.inBullet && !b.body->isActive() ? Rest::Still : Rest::Awake;
    }
    if (e->restLeaf != nullptr)
        return Rest::Parked;
    return e->object.isActive() ? Rest::Awake : Rest::Still;
}
