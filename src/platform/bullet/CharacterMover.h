#pragma once
// A character controller's move, in named passes.
//
// A controller moves as walking feels right: out of anything that moved into it (Depenetrate),
// up (Rise: a jump, or lifting by stepOffset while walking on the ground), sideways (Slide: along
// what it runs into, up to four times), then down (Fall: gravity, and back down from the lift),
// so that walking over flat ground always ends touching it. Each pass is made of sweeps of the
// capsule's core against the cores around it (ForEachCore, SweepCore), stopping skinWidth short
// of the first surface the move does not leave. A surface flatter than slopeLimit is ground,
// steeper is a wall. After the move the capsule and its object are placed, and OnControllerHit
// runs for each collider hit (the first eight).

#include "platform/CharacterController.h"
#include "platform/bullet/BulletWorld.h"
#include "platform/bullet/CoreShape.h"
#include "platform/bullet/WorldQueries.h"

class CharacterMover {
public:
    // `e` is the controller's entry, in the world with its shape.
    CharacterMover(BulletWorld& world, CharacterController& cc, ColliderEntry& e);

    // Moves by `displacement`; returns the collision flags.
    int Move(Vec3 displacement);

private:
    struct Hit {
        Collider* collider;
        Vec3 point;
        Vec3 normal;
    };
    static constexpr int kMaxHits = 8;

    // --- the passes
    void Depenetrate();
    // Up by `up` plus `lift`; returns how much of the lift it got.
    float Rise(float up, float lift);
    void Slide(Vec3 horizontal);
    void Fall(float fall);
    // The capsule and its object where the passes left them, and the move's result.
    void Place();
    void ReportHits(Vec3 displacement);

    // The cores around the whole move, gathered once: each pass's look around is then a walk
    // of this list instead of the trees. A pass that looks beyond it (pushed far out of
    // something), or a crowd larger than the list, looks in the trees as before; either way it
    // sees the same cores in the same order.
    void GatherNear(Vec3 displacement);
    template <class Visit>
    void ForEachNear(const btVector3& min, const btVector3& max, Visit&& visit);

    // Sweeps the capsule by `delta`, stopping skin short of what it hits; returns whether it hit
    // and the hit normal (zero if none), and moves _pos. Surfaces the move leaves do not stop it.
    bool Sweep(Vec3 delta, Vec3& normalOut);
    CoreShape CoreAt(Vec3 p) const;
    int SurfaceFlag(Vec3 normal) const { return normal.y >= _minY ? CollidedBelow : CollidedSides; }

    BulletWorld& _world;
    CharacterController& _cc;
    ColliderEntry& _e;
    SceneObject& _object;
    const Vec3 _start;   // the object's position before the move
    const Vec3 _offset;  // from the object to the capsule's centre
    const btConvexShape& _capsule;
    const float _skin;
    const float _minY;  // the least normal.y of ground
    const QueryFilter _filter;
    Vec3 _pos;  // the capsule's centre
    int _flags = CollidedNone;
    Hit _hits[kMaxHits];
    int _hitCount = 0;

    struct Near {
        const btCollisionObject* object;
        int child;
        CoreShape core;
        btDbvtVolume leaf;  // the object's bounds in its tree
        bool part;          // a part of a compound, whose own bounds count too
        btVector3 partMin;
        btVector3 partMax;
    };
    static constexpr int kMaxNear = 32;
    // Made as they are gathered: a move near nothing does not build 32 shapes first.
    union NearSlot {
        NearSlot() {}
        Near near;
    };
    NearSlot _near[kMaxNear];
    int _nearCount = 0;
    bool _nearValid = false;
    btDbvtVolume _nearBounds;
};
