#pragma once
// The world adapter: the library's world, kept in step with the engine's colliders and bodies.
//
// Registration mirrors the components into the library: a solid collider on a body's object is a
// child of the body's compound, any other collider an object of its own (static, or kinematic for
// triggers and controllers). Objects that carry them are watched (WatchedObjects), so a sync costs
// what moved. Standalone colliders and kinematic bodies sleep in the library unless they moved,
// arrived or changed since the last step: they are awake for the one step after, and pairs in
// which nothing moved keep their touch untested. A kinematic body without solid colliders has
// nothing to simulate and stays out of the library.
//
// A step: sync what moved, move what falls freely (FreeFall), look among the parked objects
// (ParkedTree), step the library by
// exactly the fixed step, put runaway bodies back inside the world, settle what landed flat
// (FlatLanding), rebalance the resting tree,
// put back to sleep what was woken, write the dynamic bodies' poses to their objects, take out
// what now falls freely, park what rests, then turn the touches into hooks (TriggerPairs).
//
// The concepts around it read its data directly: the parked tree, the trigger touches, the
// queries and the character mover.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/CollisionLayers.h"
#include "platform/Physics.h"
#include "platform/TriggerPairs.h"
#include "platform/bullet/BulletEntries.h"
#include "platform/bullet/FlatLanding.h"
#include "platform/bullet/FreeFall.h"
#include "platform/bullet/IndexedPairCache.h"
#include "platform/bullet/ParkedTree.h"
#include "platform/bullet/RestingTreeBalancer.h"
#include "platform/bullet/TriggerTouches.h"
#include "platform/bullet/WatchedObjects.h"

// How long a body stays below the library's resting speeds before it sleeps. The library's two
// seconds keep a yard of freshly dropped rails simulated long after they lie still.
constexpr float kRestSeconds = 0.5f;

// The library predicts the motion of every body in each step, asleep or not. A sleeping body has
// no velocity and nothing of the prediction is read before it wakes (waking predicts again), so
// resting bodies are left out: a yard of settled rails costs nothing here.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

class BulletWorld final : public TriggerPairs::Bodies {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // --- the fixed step
    void Step(float dt);

    // --- registration
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ReleaseCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void ReleaseBody(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);
    // The world goes before the components: they forget their slots.
    void ForgetComponents();

    // --- keeping the library where the objects are
    void Sync();

    // --- lookups (inline: asked of every resting rail every step, through IsSleeping)
    ColliderEntry* EntryOf(const Collider& c) const {
        const int slot = c.physicsSlot();
        return slot >= 0 && slot < static_cast<int>(colliders.size())
                   ? colliders[static_cast<size_t>(slot)].get()
                   : nullptr;
    }
    BodyEntry* EntryOf(const Rigidbody& rb) const {
        const int slot = rb.physicsSlot();
        return slot >= 0 && slot < static_cast<int>(bodies.size())
                   ? bodies[static_cast<size_t>(slot)].get()
                   : nullptr;
    }
    // The collider a library object (and, for a body, the child index) stands for.
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    // The pair rules' view of a library object, and the broadphase's pair filter.
    PairSide SideOf(const btCollisionObject* o) const;
    bool PairWanted(const btCollisionObject* o0, const btCollisionObject* o1) const {
        return TriggerPairs::Wanted(SideOf(o0), SideOf(o1), layers);
    }
    const Rigidbody* AttachedBody(Collider& c) override;

    // --- sleeping and waking
    // Awake for the next step (a standalone collider, a kinematic body); a dynamic body is roused.
    void Wake(ColliderEntry& e);
    void Wake(BodyEntry& b);
    // Back into the world and awake (a force, a velocity, code waking it).
    void Rouse(BodyEntry& b);
    // Bodies resting on something that goes away must fall: the sleeping ones among them wake.
    void WakeTouching(const btCollisionObject& gone);

    // --- the library's side
    // Broadphase filter: which overlapping pairs the library keeps and computes contacts for.
    struct Filter : btOverlapFilterCallback {
        const BulletWorld* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return world->PairWanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };
    btDefaultCollisionConfiguration config;
    TouchDispatcher dispatcher{&config};
    IndexedPairCache pairCache;  // an object leaving forgets only its own pairs
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;

    // --- the engine's side
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<int> freeColliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<int> freeBodies;
    // Woken for the next step, put back to sleep after it.
    std::vector<int> awakeColliders;
    std::vector<int> awakeBodies;
    WatchedObjects watched;
    std::vector<int> rebuildScratch;  // RebuildChildren's copy of a body's colliders

    TriggerPairs triggers{*this};
    TriggerTouches touches{*this};
    ParkedTree parked{*this};
    RestingTreeBalancer balancer;
    FlatLanding landing{*this};
    FreeFall fall{*this};

    long long stepCount = 0;
    CollisionLayers layers;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedDeltaTime = 0.02f;

private:
    static void RefreshFacts(ColliderEntry& e);

    void AddStandalone(ColliderEntry& e);
    void RemoveStandalone(ColliderEntry& e);
    void AttachToBody(ColliderEntry& e, BodyEntry& b);
    void DetachFromBody(ColliderEntry& e);
    // Rebuilds a collider's shape if its settings or its object's scale changed since it was built.
    bool RefreshShape(ColliderEntry& e, bool force);
    void BodyShapeChanged(BodyEntry& b);
    void UpdateMembership(BodyEntry& b);
    void ApplySettings(BodyEntry& b);

    void SyncCollider(ColliderEntry& e);
    void SyncBody(BodyEntry& b);
    void RebuildChildren(BodyEntry& b);

    void SleepWoken();
    void KeepInWorld();
    void WriteBack();
};
