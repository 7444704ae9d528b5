// Free fall of flat boxes, and their landing on flat ground (see FreeFall.h).
#include "platform/bullet/FreeFall.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletShapes.h"
#include "platform/bullet/BulletWorld.h"
#include "platform/bullet/WorldQueries.h"

namespace {

// An axis this close to vertical is upright (about a degree).
constexpr float kUpright = 0.99985f;
// Slower than this along an axis, or turning slower, is not moving that way.
constexpr float kStill = 1e-3f;

// The box of a single-box body, or false.
bool BoxOf(const btCollisionObject& o, CoreShape& box) {
    int parts = 0;
    bool boxes = true;
    ForEachPart(o, [&](int, const CoreShape& core) {
        ++parts;
        boxes = boxes && core.kind == CoreShape::Kind::Box;
        box = core;
    });
    return parts == 1 && boxes;
}

// Whether every corner of `inner`'s flat bottom lies within `outer`'s flat top, seen from above.
bool FootprintWithin(const CoreShape& inner, int innerUp, const CoreShape& outer, int outerUp) {
    const btMatrix3x3& ri = inner.pose.getBasis();
    const btMatrix3x3& ro = outer.pose.getBasis();
    const int i1 = (innerUp + 1) % 3;
    const int i2 = (innerUp + 2) % 3;
    const int o1 = (outerUp + 1) % 3;
    const int o2 = (outerUp + 2) % 3;
    const btVector3 a1 = ri.getColumn(i1) * inner.half[i1];
    const btVector3 a2 = ri.getColumn(i2) * inner.half[i2];
    const btVector3 u1 = ro.getColumn(o1);
    const btVector3 u2 = ro.getColumn(o2);
    for (int corner = 0; corner < 4; ++corner) {
        const btVector3 p = inner.pose.getOrigin() + a1 * ((corner & 1) ? 1.0f : -1.0f) +
                            a2 * ((corner & 2) ? 1.0f : -1.0f);
        btVector3 d = p - outer.pose.getOrigin();
        d.setY(0);
        if (std::fabs(d.dot(u1)) > outer.half[o1] || std::fabs(d.dot(u2)) > outer.half[o2])
            return false;
    }
    return true;
}

}  // namespace

FreeFall::FreeFall(BulletWorld& world) : _world(world) {
    _falling.reserve(256);
    _kept.reserve(256);
}

bool FreeFall::FallsFreely(const BodyEntry& b) const {
    const btRigidBody& body = *b.body;
    if (!body.isActive() || b.rb->isKinematic() || b.children.size() != 1 ||
        b.contactStep == _world.stepCount) {
        return false;  // asleep, not simulated, not one box, or touching something
    }
    const btVector3& v = body.getLinearVelocity();
    const btVector3& g = body.getGravity();
    // Going down: a body floating still (no gravity) or thrown up is the library's.
    if (v.y() > -kStill || std::fabs(v.x()) > kStill || std::fabs(v.z()) > kStill || g.x() != 0 ||
        g.z() != 0 || body.getAngularVelocity().length() > kStill ||
        body.getLinearFactor().y() != 1.0f) {
        return false;
    }
    CoreShape box;
    return BoxOf(body, box) && box.UprightAxis(kUpright) >= 0;
}

void FreeFall::TakeFalling() {
    const btAlignedObjectArray<btRigidBody*>& simulated = _world.world.getNonStaticRigidBodies();
    for (int i = simulated.size() - 1; i >= 0; --i) {
        BodyEntry* b = _world.bodies[static_cast<size_t>(simulated[i]->getUserIndex2())].get();
        if (b == nullptr || !b->inBullet || !FallsFreely(*b))
            continue;
        _world.parked.Fall(*b);
        _falling.push_back(b->rb->physicsSlot());
    }
}

void FreeFall::Step() {
    _kept.clear();
    for (int slot : _falling) {
        BodyEntry* b = slot < static_cast<int>(_world.bodies.size())
                           ? _world.bodies[static_cast<size_t>(slot)].get()
                           : nullptr;
        if (b == nullptr || !b->falling || b->fallStep == _world.stepCount)
            continue;  // gone, given back meanwhile, or listed twice (its slot reused)
        b->fallStep = _world.stepCount;
        Advance(*b);
        if (b->falling)
            _kept.push_back(slot);
    }
    _falling.swap(_kept);
}

void FreeFall::GiveBack(BodyEntry& b) {
    _world.parked.Unpark(b);
    b.body->activate(true);
}

void FreeFall::Advance(BodyEntry& b) {
    btRigidBody& body = *b.body;
    const float dt = _world.fixedDeltaTime;
    // Put to sleep by code, or pushed off its line: no longer ours.
    if (!body.isActive()) {
        _world.parked.Landed(b);
        return;
    }
    // Its shape does not change while it falls (that takes it out of the tree): only its motion
    // may have, by a push, a torque or code.
    const btVector3& force = body.getTotalForce();
    const btVector3& velocity = body.getLinearVelocity();
    if (force.x() != 0 || force.z() != 0 || body.getTotalTorque().length2() > 0 ||
        std::fabs(velocity.x()) > kStill || std::fabs(velocity.z()) > kStill ||
        body.getAngularVelocity().length() > kStill) {
        GiveBack(b);
        return;
    }
    // The library's order: damping, then gravity and forces, then the move.
    btVector3 v = body.getLinearVelocity() * std::pow(1.0f - body.getLinearDamping(), dt);
    v.setY(v.y() + (body.getGravity().y() + force.y() * body.getInvMass()) * dt);
    if (v.y() > -kStill) {
        GiveBack(b);  // held up or pushed up: no longer falling
        return;
    }
    const float dy = v.y() * dt;
    btTransform from = body.getWorldTransform();
    btTransform to = from;
    to.getOrigin().setY(from.getOrigin().y() + dy);
    if (!Inside(to.getOrigin(), kWorldLimit) || !Inside(v, kMaxSpeed)) {
        GiveBack(b);
        return;
    }

    CoreShape box;
    BoxOf(body, box);
    const int up = box.UprightAxis(kUpright);
    const float bottomFrom = box.Bottom();
    const float bottomTo = bottomFrom + dy;
    btVector3 lo;
    btVector3 hi;
    box.Bounds(lo, hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    lo -= margin;
    hi += margin;
    lo.setY(std::min(lo.y(), lo.y() + dy));
    hi.setY(std::max(hi.y(), hi.y() + dy));

    // What lies in the way: a flat support holding it, or something that ends the fall; and the
    // triggers there, touched once it has moved.
    bool blocked = false;
    float supportTop = -std::numeric_limits<float>::max();
    bool supportHolds = false;
    constexpr int kMaxTriggers = 16;
    const btCollisionObject* triggers[kMaxTriggers];
    int triggerCount = 0;
    auto look = [&](const btCollisionObject* o) {
        if (blocked || o == &body || !_world.PairWanted(&body, o))
            return;
        if (!ParkedTree::Solid(*o)) {
            if (triggerCount < kMaxTriggers)
                triggers[triggerCount++] = o;
            else
                blocked = true;  // more than it keeps track of: the library's
            return;
        }
        const BodyEntry* other = o->getUserIndex() == kBodyObject
                                     ? _world.bodies[static_cast<size_t>(o->getUserIndex2())].get()
                                     : nullptr;
        // Static colliders and bodies asleep or parked do not move; anything awake may.
        if (o->isActive() || (other != nullptr && other->falling)) {
            blocked = true;
            return;
        }
        ForEachPart(*o, [&](int, const CoreShape& part) {
            btVector3 plo;
            btVector3 phi;
            part.Bounds(plo, phi);
            if (blocked || !TestAabbAgainstAabb2(plo, phi, lo, hi))
                return;
            const int partUp = part.UprightAxis(kUpright);
            const float top = part.Top();
            if (partUp < 0 || top > bottomFrom + 1e-3f) {
                blocked = true;  // not flat, or beside or above it
                return;
            }
            if (top > supportTop) {
                supportTop = top;
                supportHolds = FootprintWithin(box, up, part, partUp);
            } else if (top == supportTop) {
                supportHolds = supportHolds || FootprintWithin(box, up, part, partUp);
            }
        });
    };
    ForEachObject(_world, lo, hi, look);

    const bool lands = supportTop > -std::numeric_limits<float>::max() &&
                       bottomTo <= supportTop + gContactBreakingThreshold;
    if (blocked || (lands && !supportHolds)) {
        GiveBack(b);
        return;
    }
    if (lands) {
        to.getOrigin().setY(from.getOrigin().y() + (supportTop - bottomFrom));
        v.setZero();
    }
    body.setWorldTransform(to);
    body.setInterpolationWorldTransform(to);
    body.setLinearVelocity(v);
    body.setInterpolationLinearVelocity(v);
    body.clearForces();
    SceneObject& o = b.rb->sceneObject();
    o.SetPosition(FromBt(to.getOrigin()));
    b.lastMatrix = o.localToWorldMatrix();
    b.version = o.transformVersion();
    if (lands) {
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
        _world.parked.Landed(b);
    } else {
        _world.parked.Moved(b, btVector3(0, dy, 0));
    }
    for (int i = 0; i < triggerCount; ++i)
        _world.touches.Touch(body, *triggers[i]);
}
