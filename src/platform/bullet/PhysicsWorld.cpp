#include "platform/bullet/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/CharacterController.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/bullet/CoreShape.h"
#include "platform/bullet/IndexedPairCache.h"

namespace {

// --- Bullet's heap: every allocation of the library goes through these

// The library allocates and frees small blocks as objects come and go (tree nodes, pair
// algorithms, manifolds). Freed blocks are kept by size for the next request, so a steady frame
// takes nothing new from the heap; the count is of blocks taken from the heap. Blocks above the
// largest size class come from the heap and go back to it.
class BlockPool {
public:
    void* Take(std::size_t size) {
        const std::size_t cls = (std::max<std::size_t>(size, 1) + kGranule - 1) / kGranule;
        std::lock_guard lock(_mutex);
        if (cls < kClasses && _free[cls] != nullptr) {
            void* block = _free[cls];
            _free[cls] = *static_cast<void**>(block);
            return block;
        }
        g_heapBlocks.fetch_add(1, std::memory_order_relaxed);
        const std::size_t bytes = cls < kClasses ? cls * kGranule : size;
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
        if (header == nullptr)
            return nullptr;
        header->cls = cls < kClasses ? cls : 0;
        return header + 1;
    }

    void Give(void* block) {
        if (block == nullptr)
            return;
        Header* header = static_cast<Header*>(block) - 1;
        if (header->cls == 0) {
            std::free(header);
            return;
        }
        std::lock_guard lock(_mutex);
        *static_cast<void**>(block) = _free[header->cls];
        _free[header->cls] = block;
    }

    static std::atomic<std::size_t> g_heapBlocks;

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 64;  // blocks up to 1008 bytes are kept
    struct alignas(16) Header {
        std::size_t cls;  // 0: straight from and back to the heap
    };
    std::mutex _mutex;
    void* _free[kClasses] = {};
};
std::atomic<std::size_t> BlockPool::g_heapBlocks{0};

BlockPool& Pool() {
    static BlockPool* pool = new BlockPool;  // outlives every world, also at exit
    return *pool;
}
void* PooledAlloc(size_t size) {
    return Pool().Take(size);
}
void PooledFree(void* p) {
    Pool().Give(p);
}
// Set before the library allocates anything: blocks it frees must be blocks we handed out.
const bool g_allocatorInstalled = [] {
    btAlignedAllocSetCustom(PooledAlloc, PooledFree);
    return true;
}();

// --- conversions

// The world reaches this far from the origin along each axis, and no vector handed to the
// library is longer along one: far beyond any level (content keeps its positions within 100 km),
// near enough that the library's sums and products of coordinates stay finite (its trees
// multiply the edges of boxes that span the world). A value beyond is pulled in to the limit,
// one that is not a number taken as 0, so a pose that got out of hand cannot break the trees.
constexpr float kWorldLimit = 1e6f;
// No shape is larger along an axis (half sizes, radii, the scale they are built with).
constexpr float kMaxExtent = 1e5f;
// A body faster than this, along or around an axis, has run away: it is stopped.
constexpr float kMaxSpeed = 1e5f;

float Within(float v, float limit) {
    return std::isnan(v) ? 0.0f : std::clamp(v, -limit, limit);
}
bool Inside(const btVector3& v, float limit) {
    return std::fabs(v.x()) <= limit && std::fabs(v.y()) <= limit && std::fabs(v.z()) <= limit;
}

btVector3 ToBt(Vec3 v) {
    return {Within(v.x, kWorldLimit), Within(v.y, kWorldLimit), Within(v.z, kWorldLimit)};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// A rotation that is none (not a number, or of no length) is taken as no rotation.
btQuaternion ToBt(Quat q) {
    const btQuaternion r(q.x, q.y, q.z, q.w);
    const btScalar length2 = r.length2();
    return std::isfinite(length2) && length2 > 1e-12f ? r : btQuaternion::getIdentity();
}
Quat FromBt(const btQuaternion& q) {
    return Quat(q.x(), q.y(), q.z(), q.w()).normalized();
}
Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Tags in btCollisionObject::userIndex: what the object stands for.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

constexpr float kMinExtent = 1e-3f;
constexpr float kMaxQueryDistance = 1e5f;

// A size, radius or scale as a shape is built with it.
float Extent(float v) {
    return std::isnan(v) ? kMinExtent : std::clamp(v, kMinExtent, kMaxExtent);
}
// How far a query reaches: not beyond kMaxQueryDistance, nowhere for what is not a number.
float QueryLength(float maxDistance) {
    return std::isnan(maxDistance) ? 0.0f : std::min(maxDistance, kMaxQueryDistance);
}

bool SameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// Bullet predicts the motion of every body in each step, asleep or not. A sleeping body has no
// velocity and nothing of the prediction is read before it wakes (waking predicts again), so
// resting bodies are left out: a yard of settled rails costs nothing here.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive())
                continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
};

}  // namespace

// Calls visit(child, core) for each part of a world object: every part of a body (child is its
// index in the compound), or the collider itself (child -1).
template <class Visit>
void ForEachPart(const btCollisionObject& o, Visit&& visit) {
    const btCollisionShape* shape = o.getCollisionShape();
    CoreShape core;
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        if (CoreShape::Of(*shape, o.getWorldTransform(), core))
            visit(-1, core);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btTransform pose = o.getWorldTransform() * compound->getChildTransform(i);
        if (CoreShape::Of(*compound->getChildShape(i), pose, core))
            visit(i, core);
    }
}

// How long a body stays below the library's resting speeds before it sleeps. The library's two
// seconds keep a yard of freshly dropped rails simulated long after they lie still.
constexpr float kRestSeconds = 0.5f;

struct PhysicsWorld::Impl {
    // A collider known to the world. Entries are kept while the component lives, so switching a
    // collider off and on again reuses its shape and its Bullet object.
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
        bool awake = false;  // in awakeColliders until the next step is over
        int layer = 0;
        // What the pair filter asks on every candidate pair, looked up again only when the
        // scene's structure (components, parents) changed since: SceneObject::structureCount.
        std::uint64_t factsStamp = ~std::uint64_t{0};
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
        bool awake = false;     // kinematic, in awakeBodies until the next step is over
        bool inBullet = false;  // added to the Bullet world (see UpdateMembership)
        int layer = 0;
        btDbvtNode* restLeaf = nullptr;  // parked: asleep and kept out of the library's world
        long long stillSince = -1;       // the step it was first seen asleep
    };

    // Colliders in pairs and events are plain pointers: a collider leaves every pair before it is
    // freed (ReleaseCollider), and nothing is freed during a step, so alive() tells whether a hook
    // destroyed one meanwhile.
    struct Pair {
        int idA;  // instance ids, idA < idB: a stable order for delivery
        int idB;
        Collider* a;
        Collider* b;
        bool fresh = false;  // in `current`: not touching before this step
        // The pair of two colliders, in either order.
        static Pair Of(Collider* x, Collider* y) {
            Pair p{x->instanceId(), y->instanceId(), x, y};
            if (p.idB < p.idA) {
                std::swap(p.idA, p.idB);
                std::swap(p.a, p.b);
            }
            return p;
        }
        bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
        bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
    };

    enum class Hook { Entered, Staying, Exited };
    struct TriggerEvent {
        Hook hook;
        Collider* a;
        Collider* b;
    };

    // Broadphase filter: which overlapping pairs Bullet keeps and computes contacts for.
    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->PairWanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                    static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    btDefaultCollisionConfiguration config;
    // Pairs with a trigger only need to know whether they touch: the near callback works that out
    // from the shapes' cores, sparing the library's contact manifolds for them.
    struct TouchDispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        Impl* impl = nullptr;
    };
    TouchDispatcher dispatcher{&config};
    IndexedPairCache pairCache;  // an object leaving forgets only its own pairs
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<int> freeColliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<int> freeBodies;

    std::vector<Pair> pairs;    // touching after the last step, sorted
    std::vector<Pair> current;  // being gathered this step
    std::vector<Pair> pendingExits;
    std::vector<TriggerEvent> events;

    // Standalone colliders and kinematic bodies sleep unless they moved since the last step, so
    // Bullet skips the pairs in which nothing moved and keeps their contacts as they were.
    std::vector<int> awakeColliders;
    std::vector<int> awakeBodies;
    // The objects that carry colliders or bodies, each with the slots of its entries; they write
    // their record numbers into `moved` when they move or change layer, so mirroring them costs
    // what moved, not what exists.
    struct Watch {
        SceneObject* object = nullptr;  // null: free record
        std::vector<int> colliders;
        int body = -1;
    };
    std::vector<Watch> watches;
    std::vector<int> freeWatches;
    std::vector<int> moved;
    std::vector<int> rebuildScratch;  // RebuildChildren's copy of a body's colliders

    // Parked objects: dynamic bodies that have slept for a while and resting standalone triggers
    // (a yard of rails) leave the library's world, whose every step walks all its objects and
    // pairs, for this tree of their bounds. Queries look in both; each step the awake objects of
    // the world look here for what they touch, and an awake solid object reaching a parked body
    // brings it back (asleep: the library wakes it if they meet), as does anything done to it.
    btDbvt resting;
    struct ParkCandidate {
        int slot;
        bool body;
        long long since;  // its stillSince when queued; a later sleep queues it again
    };
    std::vector<ParkCandidate> parkQueue;  // in step order, from parkHead
    size_t parkHead = 0;
    std::vector<BodyEntry*> unparking;  // found while walking the tree, brought back after

    // Colliders that do not move settle in the broadphase's tree of fixed objects, inserted one
    // at a time, which leaves it lopsided and makes every sweep and every moved controller walk
    // deep into it. Once a batch of them has settled there, the tree is rebuilt balanced.
    int staticAdded = 0;          // since the last rebalance
    long long staticAddedAt = 0;  // the step of the first of them
    long long stepCount = 0;

    uint32_t ignoredLayers[LayerMask::kLayerCount] = {};
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedDeltaTime = 0.02f;

    Impl() {
        filter.impl = this;
        dispatcher.impl = this;
        dispatcher.setNearCallback(&NearCallback);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
        gDeactivationTime = kRestSeconds;
        // Bounds are refreshed where objects move (SyncTransforms) and for active bodies.
        world.setForceUpdateAllAabbs(false);
        // Same inputs, same results: no solver randomisation.
        world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
        pairs.reserve(4096);
        current.reserve(4096);
        pendingExits.reserve(256);
        events.reserve(8192);
        colliders.reserve(1024);
        bodies.reserve(512);
        awakeColliders.reserve(1024);
        awakeBodies.reserve(512);
        watches.reserve(1024);
        moved.reserve(2048);
        parkQueue.reserve(2048);
        unparking.reserve(256);
    }

    ~Impl() {
        for (auto& b : bodies) {
            if (b && b->inBullet)
                world.removeRigidBody(b->body.get());
        }
        for (auto& c : colliders) {
            if (c && c->inWorld && c->body < 0 && c->restLeaf == nullptr)
                world.removeCollisionObject(&c->object);
        }
    }

    // --- lookups

    ColliderEntry* EntryOf(const Collider& c) {
        const int slot = c.physicsSlot();
        return slot >= 0 && slot < static_cast<int>(colliders.size()) ? colliders[slot].get()
                                                                      : nullptr;
    }
    BodyEntry* EntryOf(const Rigidbody& rb) const {
        const int slot = rb.physicsSlot();
        return slot >= 0 && slot < static_cast<int>(bodies.size()) ? bodies[slot].get() : nullptr;
    }

    // The collider a Bullet object (and, for a body, the child index) stands for.
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const {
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

    bool LayersCollide(int a, int b) const { return ((ignoredLayers[a] >> b) & 1u) == 0; }

    // --- pair rules

    struct Side {
        const Collider* collider = nullptr;  // standalone collider
        const Rigidbody* rb = nullptr;       // the body it is or belongs to
        bool trigger = false;
        bool controller = false;
        bool dynamic = false;
        bool moving = false;  // counts for trigger pairs
        int layer = 0;
        bool valid = false;
    };

    static void RefreshFacts(ColliderEntry& e) {
        const std::uint64_t stamp = SceneObject::structureCount();
        if (e.factsStamp == stamp)
            return;
        e.factsStamp = stamp;
        e.attached = e.collider->attachedRigidbody();
        e.moving = e.controller || e.attached != nullptr ||
                   e.collider->GetComponentInParent<CharacterController>(true) != nullptr;
    }

    Side SideOf(const btCollisionObject* o) const {
        Side s;
        if (o->getUserIndex() == kColliderObject) {
            ColliderEntry& e = *colliders[static_cast<size_t>(o->getUserIndex2())];
            if (e.collider == nullptr)
                return s;
            RefreshFacts(e);
            s.collider = e.collider;
            s.rb = e.attached;
            s.trigger = e.trigger;
            s.controller = e.controller;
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

    bool PairWanted(const btCollisionObject* o0, const btCollisionObject* o1) const {
        const Side a = SideOf(o0);
        const Side b = SideOf(o1);
        if (!a.valid || !b.valid)
            return false;
        if (a.rb != nullptr && a.rb == b.rb)
            return false;  // parts of one body
        if (a.collider != nullptr && b.collider != nullptr &&
            &a.collider->sceneObject() == &b.collider->sceneObject()) {
            return false;
        }
        if (!LayersCollide(a.layer, b.layer))
            return false;
        if (a.trigger || b.trigger)
            return a.moving || b.moving;
        // Solid pairs matter to the solver only if one side is simulated.
        return a.dynamic || b.dynamic;
    }

    // --- shapes and poses

    static Vec3 ScaleOf(const SceneObject& o) {
        Vec3 s = Abs(o.lossyScale());
        return {Extent(s.x), Extent(s.y), Extent(s.z)};
    }

    static std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, Vec3 scale) {
        switch (c.shape()) {
            case Collider::Shape::Box: {
                const Vec3 size = Vec3::Scale(c.boxSize(), scale) * 0.5f;
                const btVector3 half(Extent(size.x), Extent(size.y), Extent(size.z));
                auto box = std::make_unique<btBoxShape>(half);
                // The margin sits inside the box; keep it small next to thin boxes.
                box->setMargin(std::min(0.04f, 0.5f * half[half.minAxis()]));
                return box;
            }
            case Collider::Shape::Sphere: {
                const float s = std::max(scale.x, std::max(scale.y, scale.z));
                return std::make_unique<btSphereShape>(Extent(c.shapeRadius() * s));
            }
            case Collider::Shape::Capsule: {
                const int axis = c.isCharacterController() ? 1 : c.shapeAxis();
                const float along = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
                const float across = axis == 0   ? std::max(scale.y, scale.z)
                                     : axis == 1 ? std::max(scale.x, scale.z)
                                                 : std::max(scale.x, scale.y);
                const float r = Extent(c.shapeRadius() * across);
                const float h = std::clamp(c.shapeHeight() * along - 2.0f * r, 0.0f, kMaxExtent);
                if (axis == 0)
                    return std::make_unique<btCapsuleShapeX>(r, h);
                if (axis == 2)
                    return std::make_unique<btCapsuleShapeZ>(r, h);
                return std::make_unique<btCapsuleShape>(r, h);
            }
        }
        return nullptr;
    }

    // World pose of a standalone collider: its object's pose moved to the centre. A controller's
    // capsule stays upright.
    static btTransform PoseOf(const Collider& c, Vec3 scale) {
        const SceneObject& o = c.sceneObject();
        btTransform t;
        if (c.isCharacterController()) {
            t.setIdentity();
            t.setOrigin(ToBt(o.position() + Vec3::Scale(c.center(), scale)));
        } else {
            t.setRotation(ToBt(o.rotation()));
            t.setOrigin(ToBt(o.TransformPoint(c.center())));
        }
        return t;
    }

    static btTransform BodyPoseOf(const SceneObject& o) {
        btTransform t;
        t.setRotation(ToBt(o.rotation()));
        t.setOrigin(ToBt(o.position()));
        return t;
    }

    // Rebuilds a collider's shape if its settings or its object's scale changed since it was built.
    bool RefreshShape(ColliderEntry& e, bool force) {
        const Vec3 scale = ScaleOf(e.collider->sceneObject());
        if (!force && e.shape && scale == e.shapeScale)
            return false;
        e.shape = BuildShape(*e.collider, scale);
        e.shapeScale = scale;
        return true;
    }

    // --- colliders

    void AddCollider(Collider& c) {
        if (c.physicsSlot() < 0) {
            int slot;
            if (!freeColliders.empty()) {
                slot = freeColliders.back();
                freeColliders.pop_back();
            } else {
                slot = static_cast<int>(colliders.size());
                colliders.push_back(nullptr);
                pairCache.ReserveFor(colliders.size() + bodies.size());
            }
            colliders[static_cast<size_t>(slot)] = std::make_unique<ColliderEntry>();
            colliders[static_cast<size_t>(slot)]->collider = &c;
            c.SetPhysicsSlot(slot);
            WatchOf(c.sceneObject()).colliders.push_back(slot);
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

    void AddStandalone(ColliderEntry& e) {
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
            if (staticAdded++ == 0)
                staticAddedAt = stepCount;
        }
        const Vec3 scale = e.shapeScale;
        e.object.setWorldTransform(PoseOf(*e.collider, scale));
        const SceneObject& o = e.collider->sceneObject();
        e.lastMatrix = o.localToWorldMatrix();
        e.version = o.transformVersion();
        e.synced = true;
        world.addCollisionObject(&e.object);
    }

    // --- sleeping what did not move

    void Wake(ColliderEntry& e) {
        if (e.controller)
            return;
        e.object.forceActivationState(ACTIVE_TAG);
        if (!e.awake) {
            e.awake = true;
            awakeColliders.push_back(e.collider->physicsSlot());
        }
    }

    void Wake(BodyEntry& b) {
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

    // After a step: what was woken for it sleeps again until it moves.
    void SleepWoken() {
        for (int slot : awakeColliders) {
            ColliderEntry* e = colliders[static_cast<size_t>(slot)].get();
            if (e == nullptr || !e->awake)
                continue;
            e->awake = false;
            if (e->inWorld && e->body < 0 && !e->controller) {
                e->object.forceActivationState(ISLAND_SLEEPING);
                if (e->trigger)
                    QueueForParking(*e);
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
                // Bullet wakes a sleeping kinematic body whose deactivation time is zero.
                b->body->setDeactivationTime(1.0f);
            }
        }
        awakeBodies.clear();
    }

    // --- parking what rests

    // Steps an object stays asleep before it is parked, so that what stops only for a moment
    // stays in the world.
    static constexpr long long kParkSteps = 10;

    // An object's bounds as the broadphase keeps them.
    static btDbvtVolume BoundsOf(const btCollisionObject& o) {
        btVector3 lo;
        btVector3 hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                               gContactBreakingThreshold);
        return btDbvtVolume::FromMM(lo - margin, hi + margin);
    }

    static bool Solid(const btCollisionObject& o) {
        return (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }

    void QueueForParking(ColliderEntry& e) {
        e.stillSince = stepCount;
        parkQueue.push_back({e.collider->physicsSlot(), false, stepCount});
    }
    void QueueForParking(BodyEntry& b) {
        b.stillSince = stepCount;
        parkQueue.push_back({b.rb->physicsSlot(), true, stepCount});
    }

    // Calls visit(object) for each parked object whose bounds meet `bounds`.
    template <class Visit>
    void ForEachParked(const btDbvtVolume& bounds, Visit&& visit) const {
        using V = std::remove_reference_t<Visit>;
        struct Policy : btDbvt::ICollide {
            V* visitor;
            void Process(const btDbvtNode* leaf) override {
                (*visitor)(static_cast<btCollisionObject*>(leaf->data));
            }
        };
        Policy policy;
        policy.visitor = &visit;
        resting.collideTV(resting.m_root, bounds, policy);
    }

    BodyEntry* ParkedBodyOf(const btCollisionObject* o) const {
        return o->getUserIndex() == kBodyObject
                   ? bodies[static_cast<size_t>(o->getUserIndex2())].get()
                   : nullptr;
    }

    void Park(BodyEntry& b) {
        const btDbvtVolume bounds = BoundsOf(*b.body);
        world.removeRigidBody(b.body.get());
        b.inBullet = false;
        b.restLeaf = resting.insert(bounds, b.body.get());
    }

    // Back into the library's world, still asleep: what brought it back wakes it if they meet.
    void Unpark(BodyEntry& b) {
        if (b.restLeaf == nullptr)
            return;
        resting.remove(b.restLeaf);
        b.restLeaf = nullptr;
        world.addRigidBody(b.body.get());
        b.inBullet = true;
        b.stillSince = -1;
    }

    // Out of the parked tree for good (switched off, or changing shape), waking what it held up.
    void LeaveParked(BodyEntry& b) {
        resting.remove(b.restLeaf);
        b.restLeaf = nullptr;
        WakeTouching(*b.body);
    }

    // Back into the world and awake (a force, a velocity, code waking it).
    void Rouse(BodyEntry& b) {
        Unpark(b);
        b.body->activate(true);
    }

    void Park(ColliderEntry& e) {
        const btDbvtVolume bounds = BoundsOf(e.object);
        world.removeCollisionObject(&e.object);
        e.restLeaf = resting.insert(bounds, &e.object);
    }

    void Unpark(ColliderEntry& e) {
        if (e.restLeaf == nullptr)
            return;
        resting.remove(e.restLeaf);
        e.restLeaf = nullptr;
        world.addCollisionObject(&e.object);
        e.stillSince = -1;
    }

    // Whether an awake solid object of the world reaches a body: parking it would only bring it
    // back at the next step.
    bool NearAwakeSolid(const btCollisionObject& o) {
        struct Callback : btBroadphaseAabbCallback {
            const Impl* impl;
            const btCollisionObject* self;
            bool found = false;
            bool process(const btBroadphaseProxy* proxy) override {
                const auto* x = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (x != self && x->isActive() && Solid(*x) && impl->PairWanted(x, self))
                    found = true;
                return !found;
            }
        };
        Callback cb;
        cb.impl = this;
        cb.self = &o;
        const btDbvtVolume bounds = BoundsOf(o);
        broadphase.aabbTest(bounds.Mins(), bounds.Maxs(), cb);
        return cb.found;
    }

    // Parks what has slept for kParkSteps.
    void ParkStill() {
        while (parkHead < parkQueue.size() && parkQueue[parkHead].since + kParkSteps <= stepCount) {
            const ParkCandidate c = parkQueue[parkHead++];
            const size_t slot = static_cast<size_t>(c.slot);
            if (c.body) {
                BodyEntry* b = slot < bodies.size() ? bodies[slot].get() : nullptr;
                if (b == nullptr || b->stillSince != c.since || !b->inBullet ||
                    b->rb->isKinematic() || b->body->isActive()) {
                    continue;
                }
                if (NearAwakeSolid(*b->body)) {
                    QueueForParking(*b);
                    continue;
                }
                Park(*b);
            } else {
                ColliderEntry* e = slot < colliders.size() ? colliders[slot].get() : nullptr;
                if (e == nullptr || e->stillSince != c.since || !e->inWorld || e->body >= 0 ||
                    !e->trigger || e->controller || e->restLeaf != nullptr ||
                    e->object.isActive()) {
                    continue;
                }
                Park(*e);
            }
        }
        if (parkHead == parkQueue.size()) {
            parkQueue.clear();
            parkHead = 0;
        } else if (parkHead >= 1024 && parkHead * 2 >= parkQueue.size()) {
            parkQueue.erase(parkQueue.begin(), parkQueue.begin() + static_cast<long>(parkHead));
            parkHead = 0;
        }
    }

    // Before a step: each awake object of the world finds the parked objects it reaches. A solid
    // one brings parked bodies back for the library to meet; touches with triggers are worked
    // out here. Touches of parked objects with objects that did not move are as they were.
    void TouchParked() {
        if (resting.m_root == nullptr)
            return;
        const btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* x = objects[i];
            if (!x->isActive())
                continue;
            btVector3 lo = x->getBroadphaseHandle()->m_aabbMin;
            btVector3 hi = x->getBroadphaseHandle()->m_aabbMax;
            if (const btRigidBody* rb = btRigidBody::upcast(x);
                rb != nullptr && !rb->isStaticOrKinematicObject()) {
                // Where it gets to in this step.
                const btVector3 d = rb->getLinearVelocity() * fixedDeltaTime;
                lo.setMin(lo + d);
                hi.setMax(hi + d);
            }
            const bool solid = Solid(*x);
            ForEachParked(btDbvtVolume::FromMM(lo, hi), [&](const btCollisionObject* p) {
                if (!PairWanted(x, p))
                    return;
                if (BodyEntry* b = ParkedBodyOf(p); b != nullptr && solid) {
                    unparking.push_back(b);
                    return;
                }
                TouchPair(*x, *p);
            });
        }
        for (BodyEntry* b : unparking)
            Unpark(*b);
        unparking.clear();
        for (const Pair& p : pairs) {
            const Rest a = RestOf(*p.a);
            const Rest b = RestOf(*p.b);
            if (a != Rest::Awake && b != Rest::Awake && (a == Rest::Parked || b == Rest::Parked))
                current.push_back(p);
        }
    }

    // Offers the parked objects along a ray to a ray callback, as the world's ray test does.
    template <class Callback>
    void RayTestParked(const btVector3& from, const btVector3& to, Callback& cb) const {
        if (resting.m_root == nullptr)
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
        btDbvt::rayTest(resting.m_root, from, to, policy);
    }

    enum class Rest {
        Still,   // in the world and asleep
        Parked,  // parked
        Awake,   // in the world and awake, or not there at all
    };

    Rest RestOf(const Collider& c) {
        const ColliderEntry* e = EntryOf(c);
        if (e == nullptr || e->collider != &c || !e->inWorld)
            return Rest::Awake;
        if (e->body >= 0) {
            const BodyEntry& b = *bodies[static_cast<size_t>(e->body)];
            if (b.restLeaf != nullptr)
                return Rest::Parked;
            return b.inBullet && !b.body->isActive() ? Rest::Still : Rest::Awake;
        }
        if (e->restLeaf != nullptr)
            return Rest::Parked;
        return e->object.isActive() ? Rest::Awake : Rest::Still;
    }

    void RemoveStandalone(ColliderEntry& e) {
        if (!e.trigger)  // nothing rests on a trigger
            WakeTouching(e.object);
        if (e.restLeaf != nullptr) {
            resting.remove(e.restLeaf);
            e.restLeaf = nullptr;
            return;
        }
        world.removeCollisionObject(&e.object);
    }

    // Bodies resting on something that goes away must fall: the sleeping ones among them wake.
    void WakeTouching(const btCollisionObject& gone) {
        ForEachParked(BoundsOf(gone), [&](const btCollisionObject* p) {
            if (BodyEntry* b = ParkedBodyOf(p); b != nullptr && p != &gone)
                unparking.push_back(b);
        });
        for (BodyEntry* b : unparking)
            Rouse(*b);
        unparking.clear();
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

    void AttachToBody(ColliderEntry& e, BodyEntry& b) {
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

    void DetachFromBody(ColliderEntry& e) {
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

    // Drops every pair involving this collider: exits now (the collider is going away) or at the
    // next step (it was switched off).
    void DropPairs(Collider& c, bool now) {
        auto involves = [&](const Pair& p) { return p.a == &c || p.b == &c; };
        if (now) {
            for (size_t i = 0; i < pendingExits.size();) {
                if (involves(pendingExits[i])) {
                    const Pair p = pendingExits[i];
                    pendingExits.erase(pendingExits.begin() + static_cast<long>(i));
                    DeliverExitToOther(p, c);
                } else {
                    ++i;
                }
            }
        }
        for (size_t i = 0; i < pairs.size();) {
            if (involves(pairs[i])) {
                const Pair p = pairs[i];
                pairs.erase(pairs.begin() + static_cast<long>(i));
                if (now) {
                    DeliverExitToOther(p, c);
                } else {
                    pendingExits.push_back(p);
                }
            } else {
                ++i;
            }
        }
    }

    // The collider `gone` is being destroyed: only the other side hears of it.
    void DeliverExitToOther(const Pair& p, Collider& gone) {
        Collider* other = p.a == &gone ? p.b : p.a;
        if (!other->alive())
            return;
        Deliver(Hook::Exited, *other, gone);
    }

    void RemoveCollider(Collider& c) {
        ColliderEntry* e = EntryOf(c);
        if (e == nullptr || !e->inWorld)
            return;
        if (e->body >= 0) {
            DetachFromBody(*e);
        } else {
            RemoveStandalone(*e);
        }
        e->inWorld = false;
        DropPairs(c, !c.alive());
    }

    void ReleaseCollider(Collider& c) {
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
        DropPairs(c, true);
        const int slot = c.physicsSlot();
        Unwatch(c.sceneObject(), slot);
        colliders[static_cast<size_t>(slot)].reset();
        freeColliders.push_back(slot);
        c.SetPhysicsSlot(-1);
    }

    void ColliderChanged(Collider& c) {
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

    void AddBody(Rigidbody& rb) {
        if (rb.physicsSlot() < 0) {
            int slot;
            if (!freeBodies.empty()) {
                slot = freeBodies.back();
                freeBodies.pop_back();
            } else {
                slot = static_cast<int>(bodies.size());
                bodies.push_back(nullptr);
                pairCache.ReserveFor(colliders.size() + bodies.size());
            }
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
            WatchOf(rb.sceneObject()).body = slot;
        }
        BodyEntry& b = *EntryOf(rb);
        if (b.inWorld)
            return;
        // Velocities kept while the body was out of the world.
        const Vec3 v = rb.velocity();
        const Vec3 w = rb.angularVelocity();
        b.body->setWorldTransform(BodyPoseOf(rb.sceneObject()));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.lastMatrix = rb.sceneObject().localToWorldMatrix();
        b.version = rb.sceneObject().transformVersion();
        b.lastScale = ScaleOf(rb.sceneObject());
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

    void RemoveBody(Rigidbody& rb) {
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

    void ReleaseBody(Rigidbody& rb) {
        BodyEntry* b = EntryOf(rb);
        if (b == nullptr)
            return;
        RemoveBody(rb);
        const int slot = rb.physicsSlot();
        Unwatch(rb.sceneObject(), -1);
        bodies[static_cast<size_t>(slot)].reset();
        freeBodies.push_back(slot);
        rb.SetPhysicsSlot(-1);
    }

    void BodyShapeChanged(BodyEntry& b) {
        // Mass properties follow the shape; Bullet wants the body out of the world meanwhile.
        if (b.restLeaf != nullptr)
            LeaveParked(b);
        if (b.inBullet) {
            WakeTouching(*b.body);
            world.removeRigidBody(b.body.get());
            b.inBullet = false;
        }
        ApplySettings(b);
        UpdateMembership(b);
    }

    // A kinematic body without solid colliders has nothing to simulate and nothing to touch (its
    // triggers are colliders of their own): it stays out of Bullet, sparing the broadphase and
    // Bullet's per-body loops. Rails carry such bodies.
    void UpdateMembership(BodyEntry& b) {
        const bool want = b.inWorld && (!b.children.empty() || !b.rb->isKinematic());
        if (b.restLeaf != nullptr) {
            if (!want)
                LeaveParked(b);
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

    void ApplySettings(BodyEntry& b) {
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
        // Drag slows by drag x velocity per second; Bullet's damping is a fraction lost per
        // second, so take the one that loses the same over a fixed step.
        auto damping = [&](float drag) {
            const float keep = 1.0f - drag * fixedDeltaTime;
            return keep <= 0.0f ? 1.0f : 1.0f - std::pow(keep, 1.0f / fixedDeltaTime);
        };
        body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
        const int k = rb.constraints();
        body.setLinearFactor(btVector3((k & FreezePositionX) ? 0 : 1, (k & FreezePositionY) ? 0 : 1,
                                       (k & FreezePositionZ) ? 0 : 1));
        body.setAngularFactor(btVector3((k & FreezeRotationX) ? 0 : 1,
                                        (k & FreezeRotationY) ? 0 : 1,
                                        (k & FreezeRotationZ) ? 0 : 1));
        body.updateInertiaTensor();
    }

    void BodyChanged(Rigidbody& rb) {
        BodyEntry* b = EntryOf(rb);
        if (b == nullptr)
            return;
        BodyShapeChanged(*b);
    }

    // --- keeping Bullet where the objects are

    void Sync() {
        // Syncing moves nothing, so nothing is added to `moved` meanwhile.
        for (int record : moved) {
            Watch& w = watches[static_cast<size_t>(record)];
            if (w.object == nullptr)
                continue;  // left since (or its record is reused: syncing it again is harmless)
            // A carried rail has nothing in the library's world: it is placed when something of
            // it joins, which reads the object and so has its next change reported again.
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
        moved.clear();
    }

    // --- watched objects

    Watch& WatchOf(SceneObject& o) {
        int record = o.ChangeRecordIn(&moved);
        if (record < 0) {
            if (!freeWatches.empty()) {
                record = freeWatches.back();
                freeWatches.pop_back();
            } else {
                record = static_cast<int>(watches.size());
                watches.emplace_back();
            }
            Watch& w = watches[static_cast<size_t>(record)];
            w.object = &o;
            w.colliders.clear();
            w.body = -1;
            o.SetChangeJournal(&moved, record);
        }
        return watches[static_cast<size_t>(record)];
    }

    // Forgets a collider slot (or, with -1, the body) of an object; the last one ends the watch.
    void Unwatch(SceneObject& o, int colliderSlot) {
        const int record = o.ChangeRecordIn(&moved);
        if (record < 0)
            return;
        Watch& w = watches[static_cast<size_t>(record)];
        if (colliderSlot >= 0)
            w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), colliderSlot),
                              w.colliders.end());
        else
            w.body = -1;
        if (!w.colliders.empty() || w.body >= 0)
            return;
        o.SetChangeJournal(nullptr, -1);
        w.object = nullptr;
        freeWatches.push_back(record);
    }

    void UnwatchAll() {
        for (Watch& w : watches) {
            if (w.object != nullptr)
                w.object->SetChangeJournal(nullptr, -1);
            w.object = nullptr;
        }
    }

    void SyncCollider(ColliderEntry& e) {
        const SceneObject& o = e.collider->sceneObject();
        if (e.restLeaf != nullptr) {
            if (o.layer() == e.layer && e.synced && o.transformVersion() == e.version)
                return;
            Unpark(e);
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
        if (e.body >= 0)
            return;
        if (e.synced && o.transformVersion() == e.version)
            return;
        const Mat4& m = o.localToWorldMatrix();
        e.version = o.transformVersion();
        // Code that sets the same pose again moves nothing.
        if (e.synced && SameMatrix(m, e.lastMatrix))
            return;
        e.lastMatrix = m;
        e.synced = true;
        if (RefreshShape(e, false))
            e.object.setCollisionShape(e.shape.get());
        e.object.setWorldTransform(PoseOf(*e.collider, e.shapeScale));
        world.updateSingleAabb(&e.object);
        Wake(e);
    }

    void SyncBody(BodyEntry& b) {
        const SceneObject& o = b.rb->sceneObject();
        // Moved or changed by code: back into the world first.
        if (b.restLeaf != nullptr) {
            if (o.layer() == b.layer && b.synced && o.transformVersion() == b.version)
                return;
            Unpark(b);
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
        if (b.synced && o.transformVersion() == b.version)
            return;
        const Mat4& m = o.localToWorldMatrix();
        b.version = o.transformVersion();
        if (b.synced && SameMatrix(m, b.lastMatrix))
            return;
        b.lastMatrix = m;
        b.synced = true;
        const Vec3 scale = ScaleOf(o);
        if (scale != b.lastScale) {
            b.lastScale = scale;
            RebuildChildren(b);
        }
        b.body->setWorldTransform(BodyPoseOf(o));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        if (b.inBullet) {
            Wake(b);
            world.updateSingleAabb(b.body.get());
        }
    }

    void RebuildChildren(BodyEntry& b) {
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
    void WriteBack() {
        const btAlignedObjectArray<btRigidBody*>& simulated = world.getNonStaticRigidBodies();
        for (int i = 0; i < simulated.size(); ++i) {
            BodyEntry* b = bodies[static_cast<size_t>(simulated[i]->getUserIndex2())].get();
            if (b == nullptr || !b->inBullet || b->rb->isKinematic())
                continue;
            if (!b->body->isActive()) {
                if (b->stillSince < 0)
                    QueueForParking(*b);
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

    // --- triggers

    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info) {
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) &
              btCollisionObject::CF_NO_CONTACT_RESPONSE)) {
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
            return;
        }
        if (pair.m_algorithm != nullptr) {  // from before a side stopped responding
            pair.m_algorithm->~btCollisionAlgorithm();
            d.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        Impl& impl = *static_cast<TouchDispatcher&>(d).impl;
        // Where neither side moved or woke, the touches are as they were.
        if (!o0->isActive() && !o1->isActive())
            impl.KeepTouches(*o0, *o1);
        else
            impl.TouchPair(*o0, *o1);
    }

    // The colliders of an object's parts: the collider itself or each part of a body.
    template <class Visit>
    void ForEachPartCollider(const btCollisionObject& o, Visit&& visit) const {
        if (o.getUserIndex() == kBodyObject) {
            const BodyEntry& b = *bodies[static_cast<size_t>(o.getUserIndex2())];
            for (int slot : b.children)
                visit(colliders[static_cast<size_t>(slot)]->collider);
            return;
        }
        if (Collider* c = ColliderOf(&o, -1))
            visit(c);
    }

    // Copies into `current` the touches of the last step between two objects' parts.
    void KeepTouches(const btCollisionObject& o0, const btCollisionObject& o1) {
        ForEachPartCollider(o0, [&](Collider* ca) {
            ForEachPartCollider(o1, [&](Collider* cb) {
                if (ca == nullptr || cb == nullptr || ca == cb)
                    return;
                const Pair pair = Pair::Of(ca, cb);
                const auto it = std::lower_bound(pairs.begin(), pairs.end(), pair);
                if (it != pairs.end() && *it == pair)
                    current.push_back(pair);
            });
        });
    }

    // Adds to `current` each touching pair of parts of which one is a trigger.
    void TouchPair(const btCollisionObject& o0, const btCollisionObject& o1) {
        ForEachPart(o0, [&](int i, const CoreShape& a) {
            Collider* ca = ColliderOf(&o0, i);
            if (ca == nullptr)
                return;
            ForEachPart(o1, [&](int j, const CoreShape& b) {
                Collider* cb = ColliderOf(&o1, j);
                if (cb == nullptr || ca == cb || (!ca->isTrigger() && !cb->isTrigger()))
                    return;
                if (!CoresTouch(a, b))
                    return;
                const Pair pair = Pair::Of(ca, cb);
                current.push_back(pair);
            });
        });
    }

    // The touches the step found, in pair order.
    void GatherTouches() {
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
    }

    void DiffTouches() {
        events.clear();
        for (const Pair& p : pendingExits)
            events.push_back({Hook::Exited, p.a, p.b});
        pendingExits.clear();
        // Exits first, then entries, then the touches that go on, each in pair order. Both lists
        // are sorted, so one merge finds the exits and marks the new touches.
        size_t i = 0;
        for (Pair& p : current) {
            for (; i < pairs.size() && pairs[i] < p; ++i) {
                events.push_back({Hook::Exited, pairs[i].a, pairs[i].b});
            }
            p.fresh = i == pairs.size() || !(pairs[i] == p);
            if (!p.fresh)
                ++i;
        }
        for (; i < pairs.size(); ++i)
            events.push_back({Hook::Exited, pairs[i].a, pairs[i].b});
        for (const Pair& p : current) {
            if (p.fresh)
                events.push_back({Hook::Entered, p.a, p.b});
        }
        for (const Pair& p : current) {
            if (!p.fresh)
                events.push_back({Hook::Staying, p.a, p.b});
        }
        pairs.swap(current);
    }

    static void DeliverTo(Hook hook, SceneObject& object, Collider& other) {
        switch (hook) {
            case Hook::Entered:
                ComponentHooks::TriggerEntered(object, other);
                break;
            case Hook::Staying:
                ComponentHooks::TriggerStaying(object, other);
                break;
            case Hook::Exited:
                ComponentHooks::TriggerExited(object, other);
                break;
        }
    }

    // Tells `self`'s object (and its body's object, if elsewhere) that it touches `other`.
    void Deliver(Hook hook, Collider& self, Collider& other) {
        SceneObject& object = self.sceneObject();
        DeliverTo(hook, object, other);
        // Only a collider below another object can have its body elsewhere. A hook may have
        // destroyed the body or moved the collider meanwhile: the cached facts notice.
        if (object.parent() == nullptr)
            return;
        const Rigidbody* rb = nullptr;
        if (ColliderEntry* e = EntryOf(self); e != nullptr && e->collider == &self) {
            RefreshFacts(*e);
            rb = e->attached;
        } else {
            rb = self.attachedRigidbody();
        }
        if (rb != nullptr && &rb->sceneObject() != &object) {
            DeliverTo(hook, rb->sceneObject(), other);
        }
    }

    void DeliverEvents() {
        // Hooks may switch colliders off, destroy them or add new ones: the events are a copy,
        // and each side is told only while both colliders still exist.
        for (size_t i = 0; i < events.size(); ++i) {
            const TriggerEvent ev = events[i];
            if (!ev.a->alive() || !ev.b->alive())
                continue;
            Deliver(ev.hook, *ev.a, *ev.b);
            if (!ev.a->alive() || !ev.b->alive())
                continue;
            Deliver(ev.hook, *ev.b, *ev.a);
        }
        events.clear();
    }

    // An object that stops moving reaches the fixed tree within this many broadphase passes.
    static constexpr long long kSettleSteps = btDbvtBroadphase::STAGECOUNT + 1;

    // Below this many leaves a subtree is built bottom-up, which costs the cube of its size.
    static constexpr int kBottomUpLeaves = 16;

    void RebalanceFixedTree() {
        if (staticAdded == 0 || stepCount - staticAddedAt < kSettleSteps)
            return;
        btDbvt& fixed = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
        // Worth it once the unbalanced part is a fair share of the tree; a spawner adding one
        // collider at a time rebalances every so often, not every time.
        if (staticAdded * 8 < fixed.m_leaves)
            return;
        fixed.optimizeTopDown(kBottomUpLeaves);
        staticAdded = 0;
    }

    // A body the step carried out of the world, or to a pose or speed that is no number or has
    // run away (a huge force on a tiny mass), is put back inside, at rest, before anything reads
    // where it went: nothing of a level goes there, and the trees must not see it.
    void KeepInWorld() {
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

    void Step(float dt) {
        fixedDeltaTime = dt;
        ++stepCount;
        Sync();
        current.clear();
        TouchParked();
        world.stepSimulation(dt, 0, dt);
        KeepInWorld();
        RebalanceFixedTree();
        resting.optimizeIncremental(1);
        SleepWoken();
        WriteBack();
        ParkStill();
        GatherTouches();
        DiffTouches();
        DeliverEvents();
    }
};

// --- query callbacks

namespace {

struct QueryFilter {
    const PhysicsWorld::Impl* impl;
    int layerMask;
    bool hitTriggers;
    const btCollisionObject* ignore = nullptr;
    bool solidOnly = false;
    int selfLayer = -1;

    bool Accept(const btCollisionObject* o) const {
        if (o == ignore)
            return false;
        if (o->getUserIndex() == kBodyObject) {
            const auto& b = *impl->bodies[static_cast<size_t>(o->getUserIndex2())];
            if (b.rb == nullptr || b.children.empty())
                return false;
            const int layer = b.rb->sceneObject().layer();
            if (selfLayer >= 0 && !impl->LayersCollide(selfLayer, layer))
                return false;
            return LayerMask(layerMask).Contains(layer);
        }
        if (o->getUserIndex() != kColliderObject)
            return false;
        const auto& e = *impl->colliders[static_cast<size_t>(o->getUserIndex2())];
        if (e.collider == nullptr)
            return false;
        if (e.trigger && (!hitTriggers || solidOnly))
            return false;
        const int layer = e.collider->sceneObject().layer();
        if (selfLayer >= 0 && !impl->LayersCollide(selfLayer, layer))
            return false;
        return LayerMask(layerMask).Contains(layer);
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter filter;
    int childIndex = -1;
    RayCallback(const btVector3& from, const btVector3& to, QueryFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        childIndex = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Calls visit(object, child, core) for every shape the filter accepts whose bounds meet
// [min, max]: each part of a body (child is its index) or a collider of its own (child -1).
template <class Visit>
void ForEachCore(PhysicsWorld::Impl& impl, const QueryFilter& filter, const btVector3& min,
                 const btVector3& max, Visit&& visit) {
    auto each = [&](const btCollisionObject* o) {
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
    };
    using Each = decltype(each);
    struct Callback : btBroadphaseAabbCallback {
        Each* visitor;
        bool process(const btBroadphaseProxy* proxy) override {
            (*visitor)(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };
    Callback cb;
    cb.visitor = &each;
    impl.broadphase.aabbTest(min, max, cb);
    impl.ForEachParked(btDbvtVolume::FromMM(min, max), each);
}

// The bounds of a core over a move by `delta`.
void SweptBounds(const CoreShape& core, const btVector3& delta, btVector3& min, btVector3& max) {
    core.Bounds(min, max);
    btVector3 lo;
    btVector3 hi;
    core.Shifted(delta).Bounds(lo, hi);
    min.setMin(lo);
    max.setMax(hi);
}

// Adds a hit to `results`, nearest first, keeping the nearest hit of each collider.
void InsertHit(RaycastHit* results, int capacity, int& count, const RaycastHit& hit) {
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

// --- PhysicsWorld

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {
    (void)g_allocatorInstalled;
}
PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (templates, or a world removed early) forget their slots.
    _impl->UnwatchAll();
    for (auto& e : _impl->colliders) {
        if (e)
            e->collider->SetPhysicsSlot(-1);
    }
    for (auto& b : _impl->bodies) {
        if (b)
            b->rb->SetPhysicsSlot(-1);
    }
}

void PhysicsWorld::PhysicsSimulate(float fixedDeltaTime) {
    _impl->Step(fixedDeltaTime);
}

void PhysicsWorld::AddCollider(Collider& c) {
    _impl->AddCollider(c);
}
void PhysicsWorld::RemoveCollider(Collider& c) {
    _impl->RemoveCollider(c);
}
void PhysicsWorld::ReleaseCollider(Collider& c) {
    _impl->ReleaseCollider(c);
}
void PhysicsWorld::ColliderChanged(Collider& c) {
    _impl->ColliderChanged(c);
}
void PhysicsWorld::AddBody(Rigidbody& rb) {
    _impl->AddBody(rb);
}
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    _impl->RemoveBody(rb);
}
void PhysicsWorld::ReleaseBody(Rigidbody& rb) {
    _impl->ReleaseBody(rb);
}
void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    _impl->BodyChanged(rb);
}

Vec3 PhysicsWorld::Velocity(const Rigidbody& rb, bool angular) const {
    const Impl::BodyEntry* b = _impl->EntryOf(rb);
    if (b == nullptr)
        return Vec3::zero();
    return FromBt(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(Rigidbody& rb, Vec3 v, bool angular) {
    Impl::BodyEntry* b = _impl->EntryOf(rb);
    if (b == nullptr || rb.isKinematic())
        return;
    _impl->Unpark(*b);
    if (angular) {
        b->body->setAngularVelocity(ToBt(v));
    } else {
        b->body->setLinearVelocity(ToBt(v));
    }
    b->body->activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& rb, Vec3 amount, ForceMode mode, bool torque) {
    Impl::BodyEntry* b = _impl->EntryOf(rb);
    if (b == nullptr || rb.isKinematic())
        return;
    _impl->Unpark(*b);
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
    const Impl::BodyEntry* b = _impl->EntryOf(rb);
    // Kinematic bodies sleep between moves only to save pair tests; to game code they never do.
    // A parked body is asleep (asked of every resting rail every step, so the library's body is
    // not read for it).
    return b != nullptr && b->inWorld && !rb.isKinematic() &&
           (b->restLeaf != nullptr || b->body->getActivationState() == ISLAND_SLEEPING);
}

void PhysicsWorld::SetSleeping(Rigidbody& rb, bool sleeping) {
    Impl::BodyEntry* b = _impl->EntryOf(rb);
    if (b == nullptr || rb.isKinematic())
        return;
    if (sleeping) {
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setActivationState(ISLAND_SLEEPING);
    } else {
        _impl->Rouse(*b);
    }
}

// A controller moves in three passes, as walking feels right: up (a jump, or lifting onto a step),
// sideways (sliding along what it runs into), then down (gravity, coming down off a step), so that
// walking over flat ground always ends touching it.
int PhysicsWorld::MoveCharacter(CharacterController& cc, Vec3 displacement) {
    Impl& impl = *_impl;
    displacement = FromBt(ToBt(displacement));  // no farther than the world reaches
    Impl::ColliderEntry* e = impl.EntryOf(cc);
    SceneObject& object = cc.sceneObject();
    if (e == nullptr || !e->inWorld || e->shape == nullptr) {
        object.SetPosition(object.position() + displacement);
        return CollidedNone;
    }
    impl.Sync();
    const Vec3 startObject = object.position();
    const Vec3 offset = Vec3::Scale(cc.center(), e->shapeScale);
    const auto* capsule = static_cast<const btConvexShape*>(e->shape.get());
    const float skin = std::max(cc.skinWidth, 1e-3f);
    const float minY = std::cos(cc.slopeLimit * MathF::Deg2Rad);

    QueryFilter filter{&impl, LayerMask::kEverything, false, &e->object, true, object.layer()};
    Vec3 pos = startObject + offset;
    int flags = CollidedNone;

    struct Hit {
        Collider* collider;
        Vec3 point;
        Vec3 normal;
    };
    Hit hits[8];
    int hitCount = 0;

    auto placeAt = [&](Vec3 p) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(ToBt(p));
        e->object.setWorldTransform(t);
    };
    auto coreAt = [&](Vec3 p) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(ToBt(p));
        CoreShape core;
        CoreShape::Of(*capsule, t, core);
        return core;
    };

    // Out of anything the capsule already sinks into (something moved into it).
    for (int i = 0; i < 4; ++i) {
        const CoreShape core = coreAt(pos);
        btVector3 min;
        btVector3 max;
        core.Bounds(min, max);
        btVector3 push(0, 0, 0);
        ForEachCore(impl, filter, min, max,
                    [&](const btCollisionObject*, int, const CoreShape& other) {
                        btVector3 p;
                        if (!CorePenetration(core, other, 1e-4f, p))
                            return;
                        // The largest push along each axis rather than adding overlapping parts.
                        for (int a = 0; a < 3; ++a) {
                            if (std::fabs(p[a]) > std::fabs(push[a]))
                                push[a] = p[a];
                        }
                    });
        if (push.length2() < 1e-8f)
            break;
        pos += FromBt(push);
    }

    // Sweeps the capsule by `delta`, stopping `skin` short of what it hits; returns the hit normal
    // (zero if none) and moves `pos`. Surfaces the move leaves do not stop it.
    auto sweep = [&](Vec3 delta, Vec3& normalOut) -> bool {
        const float len = delta.magnitude();
        normalOut = Vec3::zero();
        if (len < 1e-6f)
            return false;
        const Vec3 dir = delta / len;
        const btVector3 along = ToBt(dir);
        const btVector3 move = along * (len + skin);
        const CoreShape core = coreAt(pos);
        btVector3 min;
        btVector3 max;
        SweptBounds(core, move, min, max);
        CoreSweepHit best;
        best.fraction = 2.0f;
        const btCollisionObject* bestObject = nullptr;
        int bestChild = -1;
        ForEachCore(impl, filter, min, max,
                    [&](const btCollisionObject* o, int child, const CoreShape& other) {
                        CoreSweepHit h;
                        if (!SweepCore(core, move, other, h) || h.normal.dot(along) > -1e-4f)
                            return;
                        if (h.fraction < best.fraction) {
                            best = h;
                            bestObject = o;
                            bestChild = child;
                        }
                    });
        if (bestObject == nullptr) {
            pos += delta;
            return false;
        }
        const float dist = best.fraction * (len + skin);
        pos += dir * std::clamp(dist - skin, 0.0f, len);
        normalOut = FromBt(best.normal).normalized();
        if (hitCount < 8) {
            Collider* c = impl.ColliderOf(bestObject, bestChild);
            if (c != nullptr)
                hits[hitCount++] = {c, FromBt(best.point), normalOut};
        }
        return true;
    };

    const Vec3 horizontal(displacement.x, 0.0f, displacement.z);
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::min(displacement.y, 0.0f);
    // Lift onto low steps only while walking on the ground.
    const float lift = (cc.isGrounded() && horizontal.sqrMagnitude() > 1e-10f)
                           ? std::max(cc.stepOffset, 0.0f)
                           : 0.0f;
    Vec3 n;
    float lifted = 0.0f;
    if (up + lift > 0.0f) {
        const float before = pos.y;
        if (sweep(Vec3(0, up + lift, 0), n))
            flags |= CollidedAbove;
        lifted = std::max(0.0f, pos.y - before - up);
    }
    // Sideways, sliding along what is in the way.
    Vec3 remaining = horizontal;
    for (int i = 0; i < 4 && remaining.sqrMagnitude() > 1e-12f; ++i) {
        const Vec3 before = pos;
        if (!sweep(remaining, n))
            break;
        flags |= n.y >= minY ? CollidedBelow : CollidedSides;
        remaining -= pos - before;
        remaining -= n * Vec3::Dot(remaining, n);
        if (n.y < minY)
            remaining.y = std::min(remaining.y, 0.0f);  // walls are not ramps
    }
    // Down: gravity plus whatever the step lift added.
    const float fall = -down + lifted;
    if (fall > 0.0f) {
        if (sweep(Vec3(0, -fall, 0), n))
            flags |= n.y >= minY ? CollidedBelow : CollidedSides;
    }

    placeAt(pos);
    impl.world.updateSingleAabb(&e->object);
    // The rest of the object and what hangs below it follow at the next sync.
    object.SetPosition(pos - offset);
    e->lastMatrix = object.localToWorldMatrix();
    e->version = object.transformVersion();
    const float dt = Time::deltaTime();
    cc.SetMoveResult(flags, dt > 0.0f ? (object.position() - startObject) / dt : Vec3::zero());

    const float moveLength = displacement.magnitude();
    const Vec3 moveDirection = moveLength > 0.0f ? displacement / moveLength : Vec3::zero();
    for (int i = 0; i < hitCount; ++i) {
        ControllerHit hit;
        hit.controller = &cc;
        hit.collider = hits[i].collider;
        hit.point = hits[i].point;
        hit.normal = hits[i].normal;
        hit.moveDirection = moveDirection;
        hit.moveLength = moveLength;
        if (!IsAlive(&cc) || !IsAlive(hit.collider))
            break;
        ComponentHooks::ControllerHitOn(object, hit);
    }
    return flags;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers) {
    _impl->Sync();
    const float len = QueryLength(maxDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction * len);
    RayCallback cb(from, to, QueryFilter{_impl.get(), layerMask, hitTriggers});
    _impl->world.rayTest(from, to, cb);
    _impl->RayTestParked(from, to, cb);
    if (!cb.hasHit())
        return false;
    Collider* c = _impl->ColliderOf(cb.m_collisionObject, cb.childIndex);
    if (c == nullptr)
        return false;
    hit.collider = c;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

int PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, RaycastHit* results,
                                int capacity, float maxDistance, int layerMask, bool hitTriggers) {
    Impl& impl = *_impl;
    impl.Sync();
    const float len = QueryLength(maxDistance);
    const CoreShape sphere = CoreShape::Sphere(ToBt(origin), Extent(radius));
    const btVector3 move = ToBt(direction * len);
    btVector3 min;
    btVector3 max;
    SweptBounds(sphere, move, min, max);
    const QueryFilter filter{&impl, layerMask, hitTriggers};
    int count = 0;
    ForEachCore(impl, filter, min, max,
                [&](const btCollisionObject* o, int child, const CoreShape& other) {
                    CoreSweepHit h;
                    // Shapes it starts in are not hits.
                    if (!SweepCore(sphere, move, other, h) || h.fraction <= 0.0f)
                        return;
                    Collider* c = impl.ColliderOf(o, child);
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

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                                int layerMask, bool hitTriggers) {
    Impl& impl = *_impl;
    impl.Sync();
    const CoreShape sphere = CoreShape::Sphere(ToBt(center), Extent(radius));
    btVector3 min;
    btVector3 max;
    sphere.Bounds(min, max);
    const QueryFilter filter{&impl, layerMask, hitTriggers};
    int count = 0;
    ForEachCore(impl, filter, min, max,
                [&](const btCollisionObject* o, int child, const CoreShape& other) {
                    if (count >= capacity || !CoresTouch(sphere, other))
                        return;
                    Collider* c = impl.ColliderOf(o, child);
                    if (c == nullptr)
                        return;
                    for (int k = 0; k < count; ++k) {
                        if (results[k] == c)
                            return;
                    }
                    results[count++] = c;
                });
    return count;
}

Vec3 PhysicsWorld::gravity() const {
    return _impl->gravity;
}

void PhysicsWorld::SetGravity(Vec3 g) {
    _impl->gravity = g;
    _impl->world.setGravity(ToBt(g));
    for (auto& b : _impl->bodies) {
        if (b && b->rb->useGravity()) {
            b->body->setGravity(ToBt(g));
            _impl->Rouse(*b);
        }
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= LayerMask::kLayerCount || layer2 < 0 ||
        layer2 >= LayerMask::kLayerCount) {
        Log::Errorf("Layers {} and {} must both be within 0..31", layer1, layer2);
        return;
    }
    const uint32_t bit1 = 1u << layer2;
    const uint32_t bit2 = 1u << layer1;
    if (ignore) {
        _impl->ignoredLayers[layer1] |= bit1;
        _impl->ignoredLayers[layer2] |= bit2;
    } else {
        _impl->ignoredLayers[layer1] &= ~bit1;
        _impl->ignoredLayers[layer2] &= ~bit2;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 >= LayerMask::kLayerCount || layer2 < 0 ||
        layer2 >= LayerMask::kLayerCount) {
        return false;
    }
    return !_impl->LayersCollide(layer1, layer2);
}

void PhysicsWorld::SyncTransforms() {
    _impl->Sync();
}

int PhysicsWorld::restingTreeDepth() const {
    const btDbvt& fixed = _impl->broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    return fixed.m_root != nullptr ? btDbvt::maxdepth(fixed.m_root) : 0;
}

int PhysicsWorld::parkedCount() const {
    return _impl->resting.m_leaves;
}

int PhysicsWorld::touchingPairCount() const {
    return static_cast<int>(_impl->pairs.size());
}

std::size_t PhysicsWorld::backendAllocationCount() {
    return BlockPool::g_heapBlocks.load(std::memory_order_relaxed);
}

PhysicsWorld& InstallPhysics(Engine& engine) {
    return engine.AddService<PhysicsWorld>();
}
