// The world adapter (see BulletWorld.h): registration, syncing, sleeping and the step.
#include "platform/bullet/BulletWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/CharacterController.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletShapes.h"

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive())
            continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

BulletWorld::BulletWorld() {
    filter.world = this;
    dispatcher.touches = &touches;
    dispatcher.setNearCallback(&TriggerTouches::NearCallback);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // A moving leaf is grown ahead of its move by half its size, so that a walking character's
    // controller and trigger, which outrun the library's 5 cm margin every frame, leave their
    // leaves (and look for new pairs) every few frames instead of at every move.
    broadphase.m_prediction = 0.5f;
    world.setGravity(ToBt(gravity));
    gDeactivationTime = kRestSeconds;
    // Bounds are refreshed where objects move (SyncTransforms) and for active bodies.
    world.setForceUpdateAllAabbs(false);
    // Same inputs, same results: no solver randomisation.
    world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    colliders.reserve(1024);
    bodies.reserve(512);
    awakeColliders.reserve(1024);
    awakeBodies.reserve(512);
}

BulletWorld::~BulletWorld() {
    for (auto& b : bodies) {
        if (b && b->inBullet)
            world.removeRigidBody(b->body.get());
    }
    for (auto& c : colliders) {
        if (c && c->inWorld && c->body < 0 && c->restLeaf == nullptr)
            world.removeCollisionObject(&c->object);
    }
}

void BulletWorld::ForgetComponents() {
    watched.ForgetAll();
    for (auto& e : colliders) {
        if (e)
            e->collider->SetPhysicsSlot(-1);
    }
    for (auto& b : bodies) {
        if (b)
            b->rb->SetPhysicsSlot(-1);
    }
}

// --- lookups

Collider* BulletWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kColliderObject) {
        return colliders[static_cast<size_t>(o->getUserIndex2())]->collider;
    }
    if (o->getUserIndex() == kBodyObject) {
        const BodyEntry& b = *bodies[static_cast<size_t>(o->getUserIndex2())];
        if (b.children.empty())
            return nullptr;
        const size_t i = childIndex >= 0 && childIndex < static_cast<int>(b.children.size())
                             ? static_cast<size_t>(childIndex)
                             : 0;
        return colliders[static_cast<size_t>(b.children[i])]->collider;
    }
    return nullptr;
}

void BulletWorld::RefreshFacts(ColliderEntry& e) {
    // The facts are lookups in the collider's object and its parents: they hold while none of
    // those objects changed since (a rail gathered elsewhere does not drop every collider's).
    if (e.factsStamp != kFactsUnknown) {
        bool fresh = true;
        for (const SceneObject* o = &e.collider->sceneObject(); o != nullptr && fresh;
             o = o->parent())
            fresh = o->structureStamp() <= e.factsStamp;
        if (fresh)
            return;
    }
    e.factsStamp = SceneObject::structureCount();
    e.attached = e.collider->attachedRigidbody();
    e.moving = e.controller || e.attached != nullptr ||
               e.collider->GetComponentInParent<CharacterController>(true) != nullptr;
}

PairSide BulletWorld::SideOf(const btCollisionObject* o) const {
    PairSide s;
    if (o->getUserIndex() == kColliderObject) {
        ColliderEntry& e = *colliders[static_cast<size_t>(o->getUserIndex2())];
        if (e.collider == nullptr)
            return s;
        RefreshFacts(e);
        s.collider = e.collider;
        s.rb = e.attached;
        s.trigger = e.trigger;
        s.moving = e.moving;
        s.layer = e.collider->sceneObject().layer();
        s.valid = true;
    } else if (o->getUserIndex() == kBodyObject) {
        const BodyEntry& b = *bodies[static_cast<size_t>(o->getUserIndex2())];
        if (b.rb == nullptr || b.children.empty())
            return s;
        s.rb = b.rb;
        s.dynamic = !b.rb->isKinematic();
        s.moving = true;
        s.layer = b.rb->sceneObject().layer();
        s.valid = true;
    }
    return s;
}

const Rigidbody* BulletWorld::AttachedBody(Collider& c) {
    if (ColliderEntry* e = EntryOf(c); e != nullptr && e->collider == &c) {
        RefreshFacts(*e);
        return e->attached;
    }
    return c.attachedRigidbody();
}

bool BulletWorld::RefreshShape(ColliderEntry& e, bool force) {
    const Vec3 scale = BulletShapes::ScaleOf(e.collider->sceneObject());
    if (!force && e.shape && scale == e.shapeScale)
        return false;
    e.shape = BulletShapes::Build(*e.collider, scale);
    e.shapeScale = scale;
    return true;
}

// --- colliders

namespace {

// A free slot of `entries`, the last one freed or a new one at the end.
template <class Entry>
int TakeSlot(std::vector<std::unique_ptr<Entry>>& entries, std::vector<int>& free) {
    if (!free.empty()) {
        const int slot = free.back();
        free.pop_back();
        return slot;
    }
    entries.push_back(nullptr);
    return static_cast<int>(entries.size()) - 1;
}

}  // namespace

void BulletWorld::AddCollider(Collider& c) {
    if (c.physicsSlot() < 0) {
        const size_t made = colliders.size();
        const int slot = TakeSlot(colliders, freeColliders);
        if (colliders.size() != made)
            pairCache.ReserveFor(colliders.size() + bodies.size());
        colliders[static_cast<size_t>(slot)] = std::make_unique<ColliderEntry>();
        colliders[static_cast<size_t>(slot)]->collider = &c;
        c.SetPhysicsSlot(slot);
        watched.Of(c.sceneObject()).colliders.push_back(slot);
    }
    ColliderEntry& e = *EntryOf(c);
    if (e.inWorld)
        return;
    e.trigger = c.isTrigger();
    e.controller = c.isCharacterController();
    RefreshShape(e, false);
    e.inWorld = true;
    e.layer = c.sceneObject().layer();
    // Solid colliders on a body's own object are part of the body.
    if (!e.trigger && !e.controller) {
        if (Rigidbody* rb = c.GetComponent<Rigidbody>(); rb != nullptr) {
            if (BodyEntry* b = EntryOf(*rb); b != nullptr && b->inWorld) {
                AttachToBody(e, *b);
                return;
            }
        }
    }
    AddStandalone(e);
}

void BulletWorld::AddStandalone(ColliderEntry& e) {
    const int slot = e.collider->physicsSlot();
    e.body = -1;
    e.object.setCollisionShape(e.shape.get());
    e.object.setUserIndex(kColliderObject);
    e.object.setUserIndex2(slot);
    int flags = e.object.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (e.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (e.trigger || e.controller) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    e.object.setCollisionFlags(flags);
    // Controllers move by sweeps between steps and stay awake; anything else is awake for the
    // step after it arrives or moves, so that its new pairs are checked.
    if (e.controller) {
        e.object.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        e.object.forceActivationState(ISLAND_SLEEPING);
        Wake(e);
        balancer.Added(stepCount);
    }
    e.object.setWorldTransform(BulletShapes::PoseOf(*e.collider, e.shapeScale));
    const SceneObject& o = e.collider->sceneObject();
    e.lastMatrix = o.localToWorldMatrix();
    e.version = o.transformVersion();
    e.synced = true;
    world.addCollisionObject(&e.object);
}

void BulletWorld::RemoveStandalone(ColliderEntry& e) {
    if (!e.trigger)  // nothing rests on a trigger
        WakeTouching(e.object);
    if (e.restLeaf != nullptr) {
        parked.Leave(e);
        return;
    }
    world.removeCollisionObject(&e.object);
}

void BulletWorld::AttachToBody(ColliderEntry& e, BodyEntry& b) {
    const bool wasEmpty = b.children.empty();
    const int slot = e.collider->physicsSlot();
    e.body = b.rb->physicsSlot();
    btTransform local;
    local.setIdentity();
    local.setOrigin(ToBt(Vec3::Scale(e.collider->center(), e.shapeScale)));
    b.compound->addChildShape(local, e.shape.get());
    b.children.push_back(slot);
    if (wasEmpty)
        b.body->setCollisionShape(b.compound.get());
    BodyShapeChanged(b);
}

void BulletWorld::DetachFromBody(ColliderEntry& e) {
    BodyEntry& b = *bodies[static_cast<size_t>(e.body)];
    const int slot = e.collider->physicsSlot();
    auto it = std::find(b.children.begin(), b.children.end(), slot);
    if (it != b.children.end()) {
        // The compound removes a child by swapping the last one into its place; so do we.
        const size_t index = static_cast<size_t>(it - b.children.begin());
        b.compound->removeChildShapeByIndex(static_cast<int>(index));
        b.children[index] = b.children.back();
        b.children.pop_back();
    }
    e.body = -1;
    if (b.children.empty())
        b.body->setCollisionShape(b.placeholder.get());
    BodyShapeChanged(b);
}

void BulletWorld::RemoveCollider(Collider& c) {
    ColliderEntry* e = EntryOf(c);
    if (e == nullptr || !e->inWorld)
        return;
    if (e->body >= 0) {
        DetachFromBody(*e);
    } else {
        RemoveStandalone(*e);
    }
    e->inWorld = false;
    triggers.Drop(c, !c.alive());
}

void BulletWorld::ReleaseCollider(Collider& c) {
    ColliderEntry* e = EntryOf(c);
    if (e == nullptr)
        return;
    if (e->inWorld) {
        if (e->body >= 0) {
            DetachFromBody(*e);
        } else {
            RemoveStandalone(*e);
        }
        e->inWorld = false;
    }
    triggers.Drop(c, true);
    const int slot = c.physicsSlot();
    watched.Forget(c.sceneObject(), slot);
    colliders[static_cast<size_t>(slot)].reset();
    freeColliders.push_back(slot);
    c.SetPhysicsSlot(-1);
}

void BulletWorld::ColliderChanged(Collider& c) {
    ColliderEntry* e = EntryOf(c);
    if (e == nullptr || !e->inWorld) {
        if (e != nullptr)
            e->shape.reset();  // rebuilt when it comes back
        return;
    }
    // Leave and come back with the new shape; the touching pairs carry on.
    if (e->body >= 0) {
        DetachFromBody(*e);
    } else {
        RemoveStandalone(*e);
    }
    e->inWorld = false;
    e->shape.reset();
    AddCollider(c);
}

// --- bodies

void BulletWorld::AddBody(Rigidbody& rb) {
    if (rb.physicsSlot() < 0) {
        const size_t made = bodies.size();
        const int slot = TakeSlot(bodies, freeBodies);
        if (bodies.size() != made)
            pairCache.ReserveFor(colliders.size() + bodies.size());
        auto b = std::make_unique<BodyEntry>();
        b->rb = &rb;
        b->compound = std::make_unique<btCompoundShape>(false);
        b->placeholder = std::make_unique<btSphereShape>(0.05f);
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b->placeholder.get());
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserIndex(kBodyObject);
        b->body->setUserIndex2(slot);
        b->children.reserve(4);
        bodies[static_cast<size_t>(slot)] = std::move(b);
        rb.SetPhysicsSlot(slot);
        watched.Of(rb.sceneObject()).body = slot;
    }
    BodyEntry& b = *EntryOf(rb);
    if (b.inWorld)
        return;
    // Velocities kept while the body was out of the world.
    const Vec3 v = rb.velocity();
    const Vec3 w = rb.angularVelocity();
    b.body->setWorldTransform(BulletShapes::BodyPoseOf(rb.sceneObject()));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.lastMatrix = rb.sceneObject().localToWorldMatrix();
    b.version = rb.sceneObject().transformVersion();
    b.lastScale = BulletShapes::ScaleOf(rb.sceneObject());
    b.synced = true;
    b.layer = rb.sceneObject().layer();
    // Solid colliders already registered on this object join the body.
    for (const auto& comp : rb.sceneObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        ColliderEntry* e = c != nullptr && c->alive() ? EntryOf(*c) : nullptr;
        if (e == nullptr || !e->inWorld || e->trigger || e->controller || e->body >= 0) {
            continue;
        }
        RemoveStandalone(*e);
        AttachToBody(*e, b);
    }
    b.inWorld = true;
    ApplySettings(b);
    UpdateMembership(b);
    if (!rb.isKinematic()) {
        b.body->setLinearVelocity(ToBt(v));
        b.body->setAngularVelocity(ToBt(w));
    }
}

void BulletWorld::RemoveBody(Rigidbody& rb) {
    BodyEntry* b = EntryOf(rb);
    if (b == nullptr || !b->inWorld)
        return;
    b->inWorld = false;
    UpdateMembership(*b);
    // Its colliders carry on as static ones.
    while (!b->children.empty()) {
        ColliderEntry& e = *colliders[static_cast<size_t>(b->children.back())];
        DetachFromBody(e);
        AddStandalone(e);
    }
}

void BulletWorld::ReleaseBody(Rigidbody& rb) {
    BodyEntry* b = EntryOf(rb);
    if (b == nullptr)
        return;
    RemoveBody(rb);
    const int slot = rb.physicsSlot();
    watched.Forget(rb.sceneObject(), -1);
    bodies[static_cast<size_t>(slot)].reset();
    freeBodies.push_back(slot);
    rb.SetPhysicsSlot(-1);
}

void BulletWorld::BodyChanged(Rigidbody& rb) {
    BodyEntry* b = EntryOf(rb);
    if (b == nullptr)
        return;
    BodyShapeChanged(*b);
}

void BulletWorld::BodyShapeChanged(BodyEntry& b) {
    // Mass properties follow the shape; the library wants the body out of the world meanwhile.
    if (b.restLeaf != nullptr)
        parked.Leave(b);
    if (b.inBullet) {
        WakeTouching(*b.body);
        world.removeRigidBody(b.body.get());
        b.inBullet = false;
    }
    ApplySettings(b);
    UpdateMembership(b);
}

// A kinematic body without solid colliders has nothing to simulate and nothing to touch (its
// triggers are colliders of their own): it stays out of the library, sparing the broadphase and
// the library's per-body loops. Rails carry such bodies.
void BulletWorld::UpdateMembership(BodyEntry& b) {
    const bool want = b.inWorld && (!b.children.empty() || !b.rb->isKinematic());
    if (b.restLeaf != nullptr) {
        if (!want)
            parked.Leave(b);
        return;
    }
    if (want == b.inBullet)
        return;
    if (want) {
        world.addRigidBody(b.body.get());
        b.inBullet = true;
        if (!b.synced)
            SyncBody(b);
        Wake(b);  // its new pairs are checked in the next step
    } else {
        WakeTouching(*b.body);
        world.removeRigidBody(b.body.get());
        b.inBullet = false;
    }
}

void BulletWorld::ApplySettings(BodyEntry& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.isKinematic()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
        body.setMassProps(rb.mass(), inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION) {
            body.forceActivationState(ACTIVE_TAG);
        }
        body.activate(true);
    }
    if (b.children.empty())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // Drag slows by drag x velocity per second; the library's damping is a fraction lost per
    // second, so take the one that loses the same over a fixed step.
    auto damping = [&](float drag) {
        const float keep = 1.0f - drag * fixedDeltaTime;
        return keep <= 0.0f ? 1.0f : 1.0f - std::pow(keep, 1.0f / fixedDeltaTime);
    };
    body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    const int k = rb.constraints();
    body.setLinearFactor(btVector3((k & FreezePositionX) ? 0 : 1, (k & FreezePositionY) ? 0 : 1,
                                   (k & FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((k & FreezeRotationX) ? 0 : 1, (k & FreezeRotationY) ? 0 : 1,
                                    (k & FreezeRotationZ) ? 0 : 1));
    body.updateInertiaTensor();
}

// --- sleeping what did not move

void BulletWorld::Wake(ColliderEntry& e) {
    if (e.controller)
        return;
    e.object.forceActivationState(ACTIVE_TAG);
    if (!e.awake) {
        e.awake = true;
        awakeColliders.push_back(e.collider->physicsSlot());
    }
}

void BulletWorld::Wake(BodyEntry& b) {
    if (!b.rb->isKinematic()) {
        Rouse(b);
        return;
    }
    if (!b.inBullet)
        return;
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    if (!b.awake) {
        b.awake = true;
        awakeBodies.push_back(b.rb->physicsSlot());
    }
}

void BulletWorld::Rouse(BodyEntry& b) {
    parked.Unpark(b);
    b.body->activate(true);
}

void BulletWorld::WakeTouching(const btCollisionObject& gone) {
    parked.RouseTouching(gone);
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &gone   ? m->getBody1()
                                         : m->getBody1() == &gone ? m->getBody0()
                                                                  : nullptr;
        if (other == nullptr || other->isStaticOrKinematicObject())
            continue;
        if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(other)))
            rb->activate(true);
    }
}

// After a step: what was woken for it sleeps again until it moves.
void BulletWorld::SleepWoken() {
    for (int slot : awakeColliders) {
        ColliderEntry* e = colliders[static_cast<size_t>(slot)].get();
        if (e == nullptr || !e->awake)
            continue;
        e->awake = false;
        if (e->inWorld && e->body < 0 && !e->controller) {
            e->object.forceActivationState(ISLAND_SLEEPING);
            if (e->trigger)
                parked.Queue(*e);
        }
    }
    awakeColliders.clear();
    for (int slot : awakeBodies) {
        BodyEntry* b = bodies[static_cast<size_t>(slot)].get();
        if (b == nullptr || !b->awake)
            continue;
        b->awake = false;
        if (b->inBullet && b->rb->isKinematic()) {
            b->body->forceActivationState(ISLAND_SLEEPING);
            // The library wakes a sleeping kinematic body whose deactivation time is zero.
            b->body->setDeactivationTime(1.0f);
        }
    }
    awakeBodies.clear();
}

// --- keeping the library where the objects are

void BulletWorld::Sync() {
    // Syncing moves nothing, so nothing is added to the journal meanwhile.
    for (int record : watched.moved()) {
        WatchedObjects::Watch& w = watched.at(record);
        if (w.object == nullptr)
            continue;  // left since (or its record is reused: syncing it again is harmless)
        // A carried rail has nothing in the library's world: it is placed when something of it
        // joins, which reads the object and so has its next change reported again.
        bool mirrored = false;
        for (int slot : w.colliders) {
            const ColliderEntry& e = *colliders[static_cast<size_t>(slot)];
            mirrored = mirrored || (e.inWorld && e.body < 0);
        }
        if (w.body >= 0) {
            BodyEntry& b = *bodies[static_cast<size_t>(w.body)];
            if (b.inBullet || b.restLeaf != nullptr)
                mirrored = true;
            else
                b.synced = false;
        }
        if (!mirrored)
            continue;
        (void)w.object->localToWorldMatrix();  // read: its next change is reported again
        for (int slot : w.colliders) {
            if (ColliderEntry& e = *colliders[static_cast<size_t>(slot)]; e.inWorld)
                SyncCollider(e);
        }
        if (w.body >= 0) {
            if (BodyEntry& b = *bodies[static_cast<size_t>(w.body)]; b.inWorld)
                SyncBody(b);
        }
    }
    watched.ClearMoved();
}

namespace {

// Whether an entry's object moved since the entry last took its pose, which it takes now. Code
// that sets the same pose again moves nothing.
template <class Entry>
bool TakeNewPose(Entry& e, const SceneObject& o) {
    if (e.synced && o.transformVersion() == e.version)
        return false;
    const Mat4& m = o.localToWorldMatrix();
    e.version = o.transformVersion();
    if (e.synced && SameMatrix(m, e.lastMatrix))
        return false;
    e.lastMatrix = m;
    e.synced = true;
    return true;
}

}  // namespace

void BulletWorld::SyncCollider(ColliderEntry& e) {
    const SceneObject& o = e.collider->sceneObject();
    if (e.restLeaf != nullptr) {
        if (o.layer() == e.layer && e.synced && o.transformVersion() == e.version)
            return;
        parked.Unpark(e);
    }
    if (o.layer() != e.layer) {
        e.layer = o.layer();
        // Pairs are filtered when they begin: coming in afresh asks again for each of them.
        if (e.body < 0) {
            world.removeCollisionObject(&e.object);
            world.addCollisionObject(&e.object);
            Wake(e);
        }
    }
    if (e.body >= 0 || !TakeNewPose(e, o))
        return;
    const bool newShape = RefreshShape(e, false);
    const btTransform pose = BulletShapes::PoseOf(*e.collider, e.shapeScale);
    // A controller's capsule does not turn with its object: a character turning in place
    // moves nothing of it.
    if (!newShape && pose == e.object.getWorldTransform())
        return;
    if (newShape)
        e.object.setCollisionShape(e.shape.get());
    e.object.setWorldTransform(pose);
    world.updateSingleAabb(&e.object);
    Wake(e);
}

void BulletWorld::SyncBody(BodyEntry& b) {
    const SceneObject& o = b.rb->sceneObject();
    // Moved or changed by code: back into the world first.
    if (b.restLeaf != nullptr) {
        if (o.layer() == b.layer && b.synced && o.transformVersion() == b.version)
            return;
        parked.Unpark(b);
    }
    if (o.layer() != b.layer) {
        b.layer = o.layer();
        if (b.inBullet) {
            world.removeRigidBody(b.body.get());
            world.addRigidBody(b.body.get());
            Wake(b);
        }
    }
    if (!b.inBullet) {
        b.synced = false;  // placed when it joins (a carried rail moves every frame)
        return;
    }
    if (!TakeNewPose(b, o))
        return;
    const Vec3 scale = BulletShapes::ScaleOf(o);
    if (scale != b.lastScale) {
        b.lastScale = scale;
        RebuildChildren(b);
    }
    b.body->setWorldTransform(BulletShapes::BodyPoseOf(o));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    if (b.inBullet) {
        Wake(b);
        world.updateSingleAabb(b.body.get());
    }
}

void BulletWorld::RebuildChildren(BodyEntry& b) {
    // Detaching edits b.children, so walk a copy; the copy reuses the scratch's room (a
    // scattered rail rebuilds here, at its stack's scale, many times a minute).
    std::vector<int> slots = std::move(rebuildScratch);
    slots.assign(b.children.begin(), b.children.end());
    for (int slot : slots)
        DetachFromBody(*colliders[static_cast<size_t>(slot)]);
    for (int slot : slots) {
        ColliderEntry& e = *colliders[static_cast<size_t>(slot)];
        RefreshShape(e, false);
        AttachToBody(e, b);
    }
    rebuildScratch = std::move(slots);
}

// Copies the simulated bodies' poses to their objects; bodies seen asleep queue for parking.
void BulletWorld::WriteBack() {
    const btAlignedObjectArray<btRigidBody*>& simulated = world.getNonStaticRigidBodies();
    for (int i = 0; i < simulated.size(); ++i) {
        BodyEntry* b = bodies[static_cast<size_t>(simulated[i]->getUserIndex2())].get();
        if (b == nullptr || !b->inBullet || b->rb->isKinematic())
            continue;
        if (!b->body->isActive()) {
            if (b->stillSince < 0)
                parked.Queue(*b);
            continue;
        }
        b->stillSince = -1;
        const btTransform& t = b->body->getWorldTransform();
        SceneObject& o = b->rb->sceneObject();
        o.SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        b->lastMatrix = o.localToWorldMatrix();
        b->version = o.transformVersion();
    }
}

// A body the step carried out of the world, or to a pose or speed that is no number or has run
// away (a huge force on a tiny mass), is put back inside, at rest, before anything reads where it
// went: nothing of a level goes there, and the trees must not see it.
void BulletWorld::KeepInWorld() {
    const btAlignedObjectArray<btRigidBody*>& simulated = world.getNonStaticRigidBodies();
    for (int i = 0; i < simulated.size(); ++i) {
        btRigidBody& body = *simulated[i];
        if (!body.isActive())
            continue;
        btTransform t = body.getWorldTransform();
        const btMatrix3x3& r = t.getBasis();
        if (Inside(t.getOrigin(), kWorldLimit) && Inside(body.getLinearVelocity(), kMaxSpeed) &&
            Inside(body.getAngularVelocity(), kMaxSpeed) &&
            std::isfinite(r[0].length2() + r[1].length2() + r[2].length2())) {
            continue;
        }
        t.setOrigin(ToBt(FromBt(t.getOrigin())));
        t.setRotation(ToBt(FromBt(t.getRotation())));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
    }
}

// --- the step

void BulletWorld::Step(float dt) {
    fixedDeltaTime = dt;
    ++stepCount;
    Sync();
    triggers.BeginStep();
    fall.Step();
    parked.TouchParked();
    world.stepSimulation(dt, 0, dt);
    KeepInWorld();
    landing.Settle();
    balancer.Rebalance(broadphase, stepCount);
    parked.Optimize();
    SleepWoken();
    WriteBack();
    fall.TakeFalling();
    parked.ParkStill();
    triggers.EndStep();
}
