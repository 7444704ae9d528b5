// The physics service: the engine's calls handed to the world adapter, the queries and the
// character mover, and what acts on a body directly (velocities, forces, sleep).
#include "platform/bullet/PhysicsWorld.h"

#include "platform/CharacterController.h"
#include "platform/Log.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletHeap.h"
#include "platform/bullet/BulletWorld.h"
#include "platform/bullet/CharacterMover.h"
#include "platform/bullet/WorldQueries.h"

// The heap is installed before the world's first allocation.
PhysicsWorld::PhysicsWorld() : _world((BulletHeap::Install(), std::make_unique<BulletWorld>())) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (templates, or a world removed early) forget their slots.
    _world->ForgetComponents();
}

void PhysicsWorld::PhysicsSimulate(float fixedDeltaTime) {
    _world->Step(fixedDeltaTime);
}

void PhysicsWorld::AddCollider(Collider& c) {
    _world->AddCollider(c);
}
void PhysicsWorld::RemoveCollider(Collider& c) {
    _world->RemoveCollider(c);
}
void PhysicsWorld::ReleaseCollider(Collider& c) {
    _world->ReleaseCollider(c);
}
void PhysicsWorld::ColliderChanged(Collider& c) {
    _world->ColliderChanged(c);
}
void PhysicsWorld::AddBody(Rigidbody& rb) {
    _world->AddBody(rb);
}
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    _world->RemoveBody(rb);
}
void PhysicsWorld::ReleaseBody(Rigidbody& rb) {
    _world->ReleaseBody(rb);
}
void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    _world->BodyChanged(rb);
}

// --- bodies

Vec3 PhysicsWorld::Velocity(const Rigidbody& rb, bool angular) const {
    const BodyEntry* b = _world->EntryOf(rb);
    if (b == nullptr)
        return Vec3::zero();
    return FromBt(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(Rigidbody& rb, Vec3 v, bool angular) {
    BodyEntry* b = _world->EntryOf(rb);
    if (b == nullptr || rb.isKinematic())
        return;
    _world->parked.Unpark(*b);
    if (angular) {
        b->body->setAngularVelocity(ToBt(v));
    } else {
        b->body->setLinearVelocity(ToBt(v));
    }
    b->body->activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& rb, Vec3 amount, ForceMode mode, bool torque) {
    BodyEntry* b = _world->EntryOf(rb);
    if (b == nullptr || rb.isKinematic())
        return;
    // A falling body takes its forces as it falls; one that would turn or go sideways goes back
    // to the library at its next step.
    if (!b->falling)
        _world->parked.Unpark(*b);
    btRigidBody& body = *b->body;
    const btVector3 a = ToBt(amount);
    if (!torque) {
        switch (mode) {
            case ForceMode::Force:
                body.applyCentralForce(a);
                break;
            case ForceMode::Acceleration:
                body.applyCentralForce(a * rb.mass());
                break;
            case ForceMode::Impulse:
                body.applyCentralImpulse(a);
                break;
            case ForceMode::VelocityChange:
                body.setLinearVelocity(body.getLinearVelocity() + a * body.getLinearFactor());
                break;
        }
    } else {
        // Torques in the acceleration modes are scaled by the inertia, as forces are by the mass.
        const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
        auto inertiaTimes = [&](const btVector3& v) {
            btVector3 out(0, 0, 0);
            for (int i = 0; i < 3; ++i) {
                const btScalar inv = invInertia[i][i];
                out[i] = inv != 0 ? v[i] / inv : 0;
            }
            return out;
        };
        switch (mode) {
            case ForceMode::Force:
                body.applyTorque(a);
                break;
            case ForceMode::Acceleration:
                body.applyTorque(inertiaTimes(a));
                break;
            case ForceMode::Impulse:
                body.applyTorqueImpulse(a);
                break;
            case ForceMode::VelocityChange:
                body.setAngularVelocity(body.getAngularVelocity() + a * body.getAngularFactor());
                break;
        }
    }
    // Wakes a sleeping body; an awake one keeps its rest timer, so a steady push that does not
    // move it (a constant force pressing it onto the ground) lets it fall asleep.
    if (!body.isActive())
        body.activate(true);
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rb) const {
    const BodyEntry* b = _world->EntryOf(rb);
    // Kinematic bodies sleep between moves only to save pair tests; to game code they never do.
    // A parked body is asleep (asked of every resting rail every step, so the library's body is
    // not read for it).
    return b != nullptr && b->inWorld && !rb.isKinematic() &&
           ((b->restLeaf != nullptr && !b->falling) ||
            b->body->getActivationState() == ISLAND_SLEEPING);
}

void PhysicsWorld::SetSleeping(Rigidbody& rb, bool sleeping) {
    BodyEntry* b = _world->EntryOf(rb);
    if (b == nullptr || rb.isKinematic())
        return;
    if (sleeping) {
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setActivationState(ISLAND_SLEEPING);
    } else {
        _world->Rouse(*b);
    }
}

// --- character controllers

int PhysicsWorld::MoveCharacter(CharacterController& cc, Vec3 displacement) {
    displacement = FromBt(ToBt(displacement));  // no farther than the world reaches
    ColliderEntry* e = _world->EntryOf(cc);
    SceneObject& object = cc.sceneObject();
    if (e == nullptr || !e->inWorld || e->shape == nullptr) {
        object.SetPosition(object.position() + displacement);
        return CollidedNone;
    }
    _world->Sync();
    return CharacterMover(*_world, cc, *e).Move(displacement);
}

// --- queries

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers) {
    return WorldQueries(*_world).Raycast(origin, direction, hit, maxDistance, layerMask,
                                         hitTriggers);
}

int PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, RaycastHit* results,
                                int capacity, float maxDistance, int layerMask, bool hitTriggers) {
    return WorldQueries(*_world).SphereCastAll(origin, radius, direction, results, capacity,
                                               maxDistance, layerMask, hitTriggers);
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                                int layerMask, bool hitTriggers) {
    return WorldQueries(*_world).OverlapSphere(center, radius, results, capacity, layerMask,
                                               hitTriggers);
}

// --- settings

Vec3 PhysicsWorld::gravity() const {
    return _world->gravity;
}

void PhysicsWorld::SetGravity(Vec3 g) {
    _world->gravity = g;
    _world->world.setGravity(ToBt(g));
    for (auto& b : _world->bodies) {
        if (b && b->rb->useGravity()) {
            b->body->setGravity(ToBt(g));
            _world->Rouse(*b);
        }
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!CollisionLayers::Valid(layer1) || !CollisionLayers::Valid(layer2)) {
        Log::Errorf("Layers {} and {} must both be within 0..31", layer1, layer2);
        return;
    }
    _world->layers.SetIgnored(layer1, layer2, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (!CollisionLayers::Valid(layer1) || !CollisionLayers::Valid(layer2))
        return false;
    return !_world->layers.Collide(layer1, layer2);
}

void PhysicsWorld::SyncTransforms() {
    _world->Sync();
}

// --- diagnostics

int PhysicsWorld::restingTreeDepth() const {
    return RestingTreeBalancer::Depth(_world->broadphase);
}

int PhysicsWorld::parkedCount() const {
    return _world->parked.count();
}

int PhysicsWorld::touchingPairCount() const {
    return _world->triggers.touchingCount();
}

std::size_t PhysicsWorld::backendAllocationCount() {
    return BulletHeap::HeapBlocks();
}

PhysicsWorld& InstallPhysics(Engine& engine) {
    return engine.AddService<PhysicsWorld>();
}
