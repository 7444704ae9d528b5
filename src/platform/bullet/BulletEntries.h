#pragma once
// What the world keeps for each collider and each rigid body it mirrors into the library, and
// the tags by which a library object names its entry.
//
// Entries live in slots (Collider::physicsSlot, Rigidbody::physicsSlot) for as long as their
// component does, so switching one off and on again reuses its shape and its library object. A
// library object's userIndex says what it stands for (kColliderObject, kBodyObject) and its
// userIndex2 the slot.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Physics.h"

constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

constexpr std::uint64_t kFactsUnknown = ~std::uint64_t{0};

struct ColliderEntry {
    Collider* collider = nullptr;  // null: free slot
    std::unique_ptr<btCollisionShape> shape;
    Vec3 shapeScale{-1, -1, -1};  // the scale the shape was built for
    btCollisionObject object;     // used while standalone
    bool inWorld = false;         // registered (standalone or in a body)
    int body = -1;                // body slot while part of a body's compound
    bool trigger = false;
    bool controller = false;
    Mat4 lastMatrix;
    std::uint32_t version = 0;  // the object's transform version at lastMatrix
    bool synced = false;
    bool awake = false;  // in the world's awake colliders until the next step is over
    int layer = 0;
    // What the pair filter asks on every candidate pair, looked up again only when the
    // structure (components, parents) of its object or a parent changed since: the
    // SceneObject::structureCount they were looked up at.
    std::uint64_t factsStamp = kFactsUnknown;
    const Rigidbody* attached = nullptr;  // attachedRigidbody()
    bool moving = false;  // has a body or a controller in its parents: counts for triggers
    btDbvtNode* restLeaf = nullptr;  // parked: a resting trigger kept out of the library
    long long stillSince = -1;       // the step it last fell asleep (a parking candidate)
};

struct BodyEntry {
    Rigidbody* rb = nullptr;  // null: free slot
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // the shape of a body without colliders
    std::unique_ptr<btRigidBody> body;
    std::vector<int> children;  // collider slots, in the compound's child order
    bool inWorld = false;
    Mat4 lastMatrix;
    std::uint32_t version = 0;
    Vec3 lastScale{-1, -1, -1};
    bool synced = false;
    bool awake = false;     // kinematic, in the world's awake bodies until the next step is over
    bool inBullet = false;  // added to the library's world (see BulletWorld::UpdateMembership)
    int layer = 0;
    btDbvtNode* restLeaf = nullptr;  // parked (or falling): kept out of the library's world
    bool falling = false;            // in free fall, moved by the world (FreeFall)
    long long fallStep = -1;         // the step it last fell in
    long long stillSince = -1;       // the step it was first seen asleep
    // Its contacts after the last step, as FlatLanding gathers them.
    long long contactStep = -1;  // the step they are of
    int supportPoints = 0;       // touching points under it on flat, resting surfaces
    bool unsupported = false;    // a point on a slope, or against something that moves
    float surfaceY = 0.0f;       // the highest of those surfaces
};
