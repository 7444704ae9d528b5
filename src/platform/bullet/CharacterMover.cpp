// The controller's move, pass by pass (see CharacterMover.h).
#include "platform/bullet/CharacterMover.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Time.h"
#include "platform/bullet/BulletConvert.h"

// The header declares _start and _offset ahead of _pos, and members initialise in that order, so
// the last initialiser can add them. The skin stays at 0.001 or more even when skinWidth is 0.
// _minY is the cosine of the slope limit: 45 degrees gives about 0.707, and a normal with at least
// that much y counts as ground.
CharacterMover::CharacterMover(BulletWorld& world, CharacterController& cc, ColliderEntry& e)
    : _world(world),
      _cc(cc),
      _e(e),
      _object(cc.sceneObject()),
      _start(_object.position()),
      _offset(Vec3::Scale(cc.center(), e.shapeScale)),
      _capsule(*static_cast<const btConvexShape*>(e.shape.get())),
      _skin(std::max(cc.skinWidth, 1e-3f)),
      _minY(std::cos(cc.slopeLimit * MathF::Deg2Rad)),
      _filter{&world, LayerMask::kEverything, false, &e.object, true, _object.layer()},
      _pos(_start + _offset) {}

int CharacterMover::Move(Vec3 displacement) {
    GatherNear(displacement);
    Depenetrate();
    const Vec3 horizontal(displacement.x, 0.0f, displacement.z);
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::min(displacement.y, 0.0f);
    // Lift onto low steps only while walking on the ground.
    const float lift = (_cc.isGrounded() && horizontal.sqrMagnitude() > 1e-10f)
                           ? std::max(_cc.stepOffset, 0.0f)
                           : 0.0f;
    const float lifted = up + lift > 0.0f ? Rise(up, lift) : 0.0f;
    Slide(horizontal);
    // Down: gravity plus whatever the step lift added.
    const float fall = -down + lifted;
    // Walking by (0.1, -0.02, 0) on the ground with a stepOffset of 0.3 rises 0.3, slides, then
    // falls up to 0.32. If a ceiling stops the lift at 0.1, the fall is 0.12: only height actually
    // gained is taken back.
    if (fall > 0.0f)
        Fall(fall);
    Place();
    ReportHits(displacement);
    return _flags;
}

void CharacterMover::GatherNear(Vec3 displacement) {
    // Every pass stays within this of where the capsule starts, unless pushed out of something it
    // sinks into: the move, the step lift and the skin.
    const CoreShape core = CoreAt(_pos);
    const float reach =
        displacement.magnitude() + std::max(_cc.stepOffset, 0.0f) + 2.0f * _skin + 0.05f;
    btVector3 min;
    btVector3 max;
    core.Bounds(min, max);
    const btVector3 grow(reach, reach, reach);
    min -= grow;
    max += grow;
    _nearBounds = btDbvtVolume::FromMM(min, max);
    _nearCount = 0;
    _nearValid = true;
    ForEachObjectLeaf(_world, min, max, [&](const btCollisionObject* o, const btDbvtVolume& leaf) {
        if (!_nearValid || !_filter.Accept(o))
            return;
        const bool compound = o->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
        ForEachPart(*o, [&](int child, const CoreShape& part) {
            // One part too many spoils the whole list, since a pass could not tell what it lacks.
            // The flag drops, the remaining objects are skipped, and ForEachNear asks the trees
            // for the rest of the move.
            if (_nearCount == kMaxNear) {
                _nearValid = false;
                return;
            }
            btVector3 lo(0, 0, 0);
            btVector3 hi(0, 0, 0);
            if (compound)
                part.Bounds(lo, hi);
            // The union's constructor is empty, so a slot holds no live Near until it is
            // constructed here.
            std::construct_at(&_near[_nearCount++].near,
                              Near{o, child, part, leaf, compound, lo, hi});
        });
    });
}

template <class Visit>
void CharacterMover::ForEachNear(const btVector3& min, const btVector3& max, Visit&& visit) {
    const btDbvtVolume bounds = btDbvtVolume::FromMM(min, max);
    // The list is complete only inside the bounds it was gathered for, so a query that sticks out
    // on any side cannot use it.
    if (!_nearValid || !_nearBounds.Contain(bounds)) {
        ForEachCore(_world, _filter, min, max, visit);
        return;
    }
    // What the trees would give for these bounds: the objects whose tree bounds meet them, and
    // of a compound the parts whose own bounds do.
    for (int i = 0; i < _nearCount; ++i) {
        const Near& n = _near[i].near;
        if (!Intersect(n.leaf, bounds))
            continue;
        if (n.part && !TestAabbAgainstAabb2(n.partMin, n.partMax, min, max))
            continue;
        visit(n.object, n.child, n.core);
    }
}

// The transform carries no rotation, so the capsule keeps its own axis however the object is
// turned.
CoreShape CharacterMover::CoreAt(Vec3 p) const {
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(p));
    CoreShape core;
    CoreShape::Of(_capsule, t, core);
    return core;
}

// Out of anything the capsule already sinks into (something moved into it).
void CharacterMover::Depenetrate() {
    // Each round measures again from the new place, because leaving one shape can run the capsule
    // into another.
    for (int i = 0; i < 4; ++i) {
        const CoreShape core = CoreAt(_pos);
        btVector3 min;
        btVector3 max;
        core.Bounds(min, max);
        btVector3 push(0, 0, 0);
        ForEachNear(min, max, [&](const btCollisionObject*, int, const CoreShape& other) {
            btVector3 p;
            if (!CorePenetration(core, other, 1e-4f, p))
                return;
            // The largest push along each axis rather than adding overlapping parts.
            for (int a = 0; a < 3; ++a) {
                // Two floor tiles that each ask for 0.02 upwards give 0.02, not 0.04. Signs are
                // kept, so of two opposite pushes the longer wins.
                if (std::fabs(p[a]) > std::fabs(push[a]))
                    push[a] = p[a];
            }
        });
        if (push.length2() < 1e-8f)
            break;
        _pos += FromBt(push);
    }
}

float CharacterMover::Rise(float up, float lift) {
    const float before = _pos.y;
    Vec3 n;
    if (Sweep(Vec3(0, up + lift, 0), n))
        _flags |= CollidedAbove;
    // With up 0.2 and lift 0.3, a stop after 0.35 returns 0.15: the jump keeps its 0.2 and only
    // the excess is handed to Fall.
    return std::max(0.0f, _pos.y - before - up);
}

// Sideways, sliding along what is in the way.
void CharacterMover::Slide(Vec3 horizontal) {
    Vec3 remaining = horizontal;
    Vec3 n;
    for (int i = 0; i < 4 && remaining.sqrMagnitude() > 1e-12f; ++i) {
        const Vec3 before = _pos;
        if (!Sweep(remaining, n))
            break;
        _flags |= SurfaceFlag(n);
        remaining -= _pos - before;
        // Drops the part that runs into the surface. With (0.6, 0, 0) left and a normal of (-0.8,
        // 0, 0.6), the dot product is -0.48 and (0.216, 0, 0.288) remains, which runs along the
        // wall.
        remaining -= n * Vec3::Dot(remaining, n);
        // On ground the y gained from the slope is kept, which is how the capsule climbs a gentle
        // incline.
        if (n.y < _minY)
            remaining.y = std::min(remaining.y, 0.0f);  // walls are not ramps
    }
}

void CharacterMover::Fall(float fall) {
    Vec3 n;
    if (Sweep(Vec3(0, -fall, 0), n))
        _flags |= SurfaceFlag(n);
}

bool CharacterMover::Sweep(Vec3 delta, Vec3& normalOut) {
    const float len = delta.magnitude();
    normalOut = Vec3::zero();
    if (len < 1e-6f)
        return false;
    const Vec3 dir = delta / len;
    const btVector3 along = ToBt(dir);
    // Looking one skin further than the move finds a surface just past its end, so the capsule
    // does not finish closer than the skin along its path.
    const btVector3 move = along * (len + _skin);
    const CoreShape core = CoreAt(_pos);
    btVector3 min;
    btVector3 max;
    SweptBounds(core, move, min, max);
    CoreSweepHit best;
    best.fraction = 2.0f;
    const btCollisionObject* bestObject = nullptr;
    int bestChild = -1;
    ForEachNear(min, max, [&](const btCollisionObject* o, int child, const CoreShape& other) {
        CoreSweepHit h;
        // Without the normal test, the floor the capsule rests on would stop a sideways move at
        // fraction 0.
        if (!SweepCore(core, move, other, h) || h.normal.dot(along) > -1e-4f)
            return;
        if (h.fraction < best.fraction) {
            best = h;
            bestObject = o;
            bestChild = child;
        }
    });
    if (bestObject == nullptr) {
        _pos += delta;
        return false;
    }
    const float dist = best.fraction * (len + _skin);
    // For a move of 0.5 with skin 0.08 and a surface 0.3 ahead, dist is 0.3 and the capsule
    // advances 0.22. A surface already within the skin gives a negative value, clamped to 0 so the
    // capsule is not pulled back.
    _pos += dir * std::clamp(dist - _skin, 0.0f, len);
    normalOut = FromBt(best.normal).normalized();
    // A full list only ends the recording; later hits still stop the capsule. A collider met in
    // two passes takes two entries.
    if (_hitCount < kMaxHits) {
        Collider* c = _world.ColliderOf(bestObject, bestChild);
        if (c != nullptr)
            _hits[_hitCount++] = {c, FromBt(best.point), normalOut};
    }
    return true;
}

void CharacterMover::Place() {
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(_pos));
    _e.object.setWorldTransform(t);
    _world.world.updateSingleAabb(&_e.object);
    // The rest of the object and what hangs below it follow at the next sync.
    _object.SetPosition(_pos - _offset);
    // Matrix and version are read after SetPosition, so the entry records the placed object and
    // not the one before the move.
    _e.lastMatrix = _object.localToWorldMatrix();
    _e.version = _object.transformVersion();
    const float dt = Time::deltaTime();
    // The velocity comes from the distance really covered, pushes out of other shapes included:
    // 0.05 in 0.02 seconds gives 2.5.
    _cc.SetMoveResult(_flags, dt > 0.0f ? (_object.position() - _start) / dt : Vec3::zero());
}

void CharacterMover::ReportHits(Vec3 displacement) {
    const float moveLength = displacement.magnitude();
    const Vec3 moveDirection = moveLength > 0.0f ? displacement / moveLength : Vec3::zero();
    for (int i = 0; i < _hitCount; ++i) {
        ControllerHit hit;
        hit.controller = &_cc;
        hit.collider = _hits[i].collider;
        hit.point = _hits[i].point;
        hit.normal = _hits[i].normal;
        hit.moveDirection = moveDirection;
        hit.moveLength = moveLength;
        // Checked before each call, since the hook that ran for an earlier hit may have ended the
        // life of either one.
        if (!IsAlive(&_cc) || !IsAlive(hit.collider))
            break;
        ComponentHooks::ControllerHitOn(_object, hit);
    }
}
