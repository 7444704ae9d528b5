// Settling bodies that landed flat (see FlatLanding.h).
#include "platform/bullet/FlatLanding.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletShapes.h"
#include "platform/bullet/BulletWorld.h"

namespace {

// Normals closer to straight up than this (about 3 degrees) are a flat surface.
constexpr float kFlatCos = 0.9986f;
// A box axis this close to vertical is upright (about a degree).
constexpr float kUpright = 0.99985f;
// Points farther apart than this are not touching.
constexpr float kTouching = 0.01f;
// The most a settle moves a body to put it on the surface.
constexpr float kMaxShift = 0.15f;

// The lowest point of an object's parts.
float Bottom(const btCollisionObject& o) {
    float bottom = std::numeric_limits<float>::max();
    ForEachPart(o, [&](int, const CoreShape& core) { bottom = std::min(bottom, core.Bottom()); });
    return bottom;
}

// Whether every part is a box with a face down (an axis within about a degree of upright), and
// the first part's upright axis: a body rocking on an edge has points on the ground at both ends
// while it turns.
bool LiesFlat(const btCollisionObject& o, btVector3& up) {
    bool flat = true;
    bool first = true;
    ForEachPart(o, [&](int, const CoreShape& core) {
        const int axis = core.UprightAxis(kUpright);
        flat = flat && axis >= 0;
        if (axis >= 0 && first) {
            up = core.pose.getBasis().getColumn(axis);
            if (up.y() < 0)
                up = -up;
            first = false;
        }
    });
    return flat && !first;
}

}  // namespace

FlatLanding::FlatLanding(BulletWorld& world) : _world(world) {
    _touched.reserve(256);
}

// Each awake dynamic body's contacts of this step, into its entry.
void FlatLanding::Gather() {
    const long long step = _world.stepCount;
    const int n = _world.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = _world.dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0)
            continue;
        for (int side = 0; side < 2; ++side) {
            const btCollisionObject* self = side == 0 ? m->getBody0() : m->getBody1();
            const btCollisionObject* other = side == 0 ? m->getBody1() : m->getBody0();
            if (self->getUserIndex() != kBodyObject || self->isStaticOrKinematicObject() ||
                !self->isActive()) {
                continue;
            }
            BodyEntry* b = _world.bodies[static_cast<size_t>(self->getUserIndex2())].get();
            if (b == nullptr)
                continue;
            if (b->contactStep != step) {
                b->contactStep = step;
                b->supportPoints = 0;
                b->unsupported = false;
                b->surfaceY = -std::numeric_limits<float>::max();
                _touched.push_back(self->getUserIndex2());
            }
            // An awake static collider moved this step; an awake body may be moving.
            const bool otherMoves = other->isActive();
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (p.getDistance() > kTouching)
                    continue;
                // The normal points from body 1 to body 0.
                const float up = side == 0 ? p.m_normalWorldOnB.y() : -p.m_normalWorldOnB.y();
                if (up < kFlatCos || otherMoves) {
                    b->unsupported = true;
                    continue;
                }
                ++b->supportPoints;
                const btVector3& onOther = side == 0 ? p.m_positionWorldOnB : p.m_positionWorldOnA;
                b->surfaceY = std::max(b->surfaceY, onOther.y());
            }
        }
    }
}

void FlatLanding::Settle() {
    Gather();
    for (int slot : _touched) {
        BodyEntry* b = _world.bodies[static_cast<size_t>(slot)].get();
        if (b == nullptr || b->unsupported || b->supportPoints < 3 || !b->inBullet)
            continue;
        btRigidBody& body = *b->body;
        if (body.getLinearVelocity().length() >= body.getLinearSleepingThreshold() ||
            body.getAngularVelocity().length() >= body.getAngularSleepingThreshold()) {
            continue;
        }
        btVector3 up(0, 1, 0);
        if (!LiesFlat(body, up))
            continue;
        // Turned the last bit of a degree onto its face, about its centre, then put on the surface.
        const btTransform before = body.getWorldTransform();
        btTransform t = before;
        t.setRotation(shortestArcQuat(up, btVector3(0, 1, 0)) * t.getRotation());
        body.setWorldTransform(t);
        const float shift = b->surfaceY - Bottom(body);
        if (!(std::fabs(shift) <= kMaxShift)) {
            body.setWorldTransform(before);
            continue;
        }
        t.getOrigin().setY(t.getOrigin().y() + shift);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        body.setActivationState(ISLAND_SLEEPING);
        _world.world.updateSingleAabb(&body);
        // Its pose goes to its object here: what sleeps is not written back.
        SceneObject& o = b->rb->sceneObject();
        o.SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        b->lastMatrix = o.localToWorldMatrix();
        b->version = o.transformVersion();
        // At rest for good: parked at the end of this step rather than kParkSteps later.
        _world.parked.QueueSettled(*b);
    }
    _touched.clear();
}
