#pragma once
// The parked objects: what rests, kept out of the library's world in a tree of its own.
//
// Every library step walks all of the world's objects and pairs (islands, activation, pair
// dispatch), asleep or not, so a yard of 300 resting rails cost more than everything that moved.
// A dynamic body asleep for kParkSteps steps, and a standalone trigger that did not move for as
// long, leave the world for this tree of their bounds. A body is not parked while an awake solid
// object reaches it, which would only bring it back.
//
// - Queries look in both (ForEachParked, RayTest), so a parked crate still stops a controller.
// - Before each step (TouchParked) every awake object of the world looks here for what it
//   reaches: a solid one brings the parked bodies it reaches back into the world, still asleep
//   (the library wakes them if they meet); touches with triggers are worked out from the cores.
//   A touch between a parked object and one that did not move is kept as it was.
// - Anything done to a parked object brings it back first (the world calls Unpark); one that
//   goes away for good leaves the tree (Leave), waking the parked bodies it reached.
// - Bodies in free fall (FreeFall) are kept here too while they fall, so that queries and the
//   awake objects find them; an awake solid object reaching one gives it back to the library.
//
// Data: the tree (leaves point at the library objects), a queue of candidates in the order they
// fell asleep, and a list of bodies found while walking the tree, brought back after the walk.

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <cstddef>
#include <type_traits>
#include <vector>

struct BodyEntry;
struct ColliderEntry;
class BulletWorld;
class Collider;

class ParkedTree {
public:
    // Steps an object stays asleep before it is parked, so that what stops only for a moment
    // stays in the world.
    static constexpr long long kParkSteps = 10;
    // How much a falling body's leaf grows beyond its bounds when it moves out of them.
    static constexpr float kFallMargin = 0.05f;

    explicit ParkedTree(BulletWorld& world);

    // --- parking
    // An object fell asleep in this step: a candidate from kParkSteps on.
    void Queue(ColliderEntry& e);
    void Queue(BodyEntry& b);
    // A body that came to rest for good (settled flat): parked at the end of this step.
    void QueueSettled(BodyEntry& b);
    // After a step: parks the candidates that slept for kParkSteps.
    void ParkStill();
    // Before a step: what the awake objects of the world reach here (see above).
    void TouchParked();
    // A body falling freely leaves the library's world for the tree, awake (FreeFall), and
    // follows its moves there; Landed leaves it parked where it lies, asleep.
    void Fall(BodyEntry& b);
    // It moved by `step` in this step (and likely moves as much in the next).
    void Moved(BodyEntry& b, const btVector3& step);
    void Landed(BodyEntry& b);
    int fallingCount() const { return _falling; }
    // Back into the library's world, still asleep: what brought it back wakes it if they meet. A
    // falling body goes back awake, with its velocity.
    void Unpark(BodyEntry& b);
    void Unpark(ColliderEntry& e);
    // Out of the tree for good (switched off, or changing shape); a body wakes what it held up.
    void Leave(BodyEntry& b);
    void Leave(ColliderEntry& e);
    // Brings back, awake, the parked bodies that `gone` reached (it is going away).
    void RouseTouching(const btCollisionObject& gone);
    // Rebalances the tree a little (each step).
    void Optimize() { _tree.optimizeIncremental(1); }

    // --- looking in
    int count() const { return _tree.m_leaves - _falling; }
    // Calls visit(object) for each parked object whose bounds meet `bounds`.
    template <class Visit>
    void ForEachParked(const btDbvtVolume& bounds, Visit&& visit) const {
        ForEachParkedLeaf(bounds, [&](btCollisionObject* o, const btDbvtVolume&) { visit(o); });
    }
    // The same, with the bounds the tree keeps for it: visit(object, leafBounds).
    template <class Visit>
    void ForEachParkedLeaf(const btDbvtVolume& bounds, Visit&& visit) const;
    // Offers the parked objects along a ray to a ray callback, as the world's ray test does
    // (the callback has a `filter` with Accept(object)).
    template <class Callback>
    void RayTest(const btVector3& from, const btVector3& to, Callback& cb) const;

    // An object's bounds as the broadphase keeps them.
    static btDbvtVolume BoundsOf(const btCollisionObject& o);
    static bool Solid(const btCollisionObject& o) {
        return (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }

private:
    enum class Rest {
        Still,   // in the world and asleep
        Parked,  // parked
        Awake,   // in the world and awake, or not there at all
    };

    struct Candidate {
        int slot;
        bool body;
        long long since;  // its stillSince when queued; a later sleep queues it again
    };

    void Park(BodyEntry& b);
    void Park(ColliderEntry& e);
    BodyEntry* BodyOf(const btCollisionObject* o) const;
    // Whether an awake solid object of the world reaches `o`: parking it would only bring it
    // back at the next step.
    bool NearAwakeSolid(const btCollisionObject& o) const;
    Rest RestOf(const Collider& c) const;

    BulletWorld& _world;
    btDbvt _tree;
    std::vector<Candidate> _queue;  // in step order, from _head
    std::size_t _head = 0;
    std::vector<BodyEntry*> _found;  // found while walking the tree, brought back after
    int _falling = 0;                // leaves that are falling bodies
};

template <class Visit>
void ParkedTree::ForEachParkedLeaf(const btDbvtVolume& bounds, Visit&& visit) const {
    using V = std::remove_reference_t<Visit>;
    struct Policy : btDbvt::ICollide {
        V* visitor;
        void Process(const btDbvtNode* leaf) override {
            (*visitor)(static_cast<btCollisionObject*>(leaf->data), leaf->volume);
        }
    };
    Policy policy;
    policy.visitor = &visit;
    _tree.collideTV(_tree.m_root, bounds, policy);
}

template <class Callback>
void ParkedTree::RayTest(const btVector3& from, const btVector3& to, Callback& cb) const {
    if (_tree.m_root == nullptr)
        return;
    struct Policy : btDbvt::ICollide {
        Callback* cb;
        btTransform fromPose;
        btTransform toPose;
        void Process(const btDbvtNode* leaf) override {
            auto* o = static_cast<btCollisionObject*>(leaf->data);
            if (!cb->filter.Accept(o))
                return;
            btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(),
                                            o->getWorldTransform(), *cb);
        }
    };
    Policy policy;
    policy.cb = &cb;
    policy.fromPose.setIdentity();
    policy.fromPose.setOrigin(from);
    policy.toPose.setIdentity();
    policy.toPose.setOrigin(to);
    btDbvt::rayTest(_tree.m_root, from, to, policy);
}
