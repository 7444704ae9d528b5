#pragma once
// The physics world backed by Bullet: rigid bodies, colliders, triggers, queries and character
// controllers for the components of platform/Physics.h and platform/CharacterController.h.
//
// It steps once per fixed physics step (PhysicsSimulate, after the physics-step hooks) by exactly
// the fixed step, never by wall time, so the same inputs give the same results. Each step: bring
// the static colliders, triggers and kinematic bodies whose objects moved to their poses, simulate,
// write dynamic bodies' poses back to their objects, then deliver trigger hooks. What did not move
// sleeps in Bullet, so pairs in which nothing moved keep their touch without being tested again.
// Bullet stays inside this backend; this header shows none of it.
//
// The backend, one concept a file: BulletWorld (the world adapter: registration, syncing,
// sleeping, the step), ParkedTree (what rests, out of the library's world), TriggerTouches (which
// trigger pairs touch) with the engine's TriggerPairs (the rules and the hooks), WorldQueries,
// CharacterMover (the controller's move in passes), RestingTreeBalancer, BulletHeap (the
// library's block heap), BulletShapes and CoreShape (shapes, and distances between them).

#include <cstddef>
#include <memory>

#include "platform/Physics.h"

class BulletWorld;

class PhysicsWorld final : public PhysicsService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // --- the fixed step
    void PhysicsSimulate(float fixedDeltaTime) override;

    // --- registration
    void AddCollider(Collider& c) override;
    void RemoveCollider(Collider& c) override;
    void ReleaseCollider(Collider& c) override;
    void ColliderChanged(Collider& c) override;
    void AddBody(Rigidbody& rb) override;
    void RemoveBody(Rigidbody& rb) override;
    void ReleaseBody(Rigidbody& rb) override;
    void BodyChanged(Rigidbody& rb) override;

    // --- bodies
    Vec3 Velocity(const Rigidbody& rb, bool angular) const override;
    void SetVelocity(Rigidbody& rb, Vec3 v, bool angular) override;
    void AddForce(Rigidbody& rb, Vec3 amount, ForceMode mode, bool torque) override;
    bool IsSleeping(const Rigidbody& rb) const override;
    void SetSleeping(Rigidbody& rb, bool sleeping) override;

    // --- character controllers
    int MoveCharacter(CharacterController& cc, Vec3 displacement) override;

    // --- queries
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                 bool hitTriggers) override;
    int SphereCastAll(Vec3 origin, float radius, Vec3 direction, RaycastHit* results, int capacity,
                      float maxDistance, int layerMask, bool hitTriggers) override;
    int OverlapSphere(Vec3 center, float radius, Collider** results, int capacity, int layerMask,
                      bool hitTriggers) override;

    // --- settings
    Vec3 gravity() const override;
    void SetGravity(Vec3 g) override;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore) override;
    bool GetIgnoreLayerCollision(int layer1, int layer2) const override;
    void SyncTransforms() override;

    // --- diagnostics
    // Trigger pairs touching after the last step.
    int touchingPairCount() const;
    // Depth of the broadphase tree that holds the colliders at rest (a balanced one is about
    // twice the base-2 logarithm of their count).
    int restingTreeDepth() const;
    // Objects parked out of the library's world: bodies asleep for a while, triggers at rest.
    int parkedCount() const;
    // Heap allocations Bullet has made in this process (for benchmarks).
    static std::size_t backendAllocationCount();

private:
    std::unique_ptr<BulletWorld> _world;
};

// Adds the physics world to the engine; call before loading the first scene.
PhysicsWorld& InstallPhysics(Engine& engine);
