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
// Points farther apart than this are not touching.
constexpr float kTouching = 0.01f;
// The most a settle moves a body to put it on the surface.
constexpr float kMaxShift = 0.15f;

bool Moving(const btCollisionObject& o) {
    if (!o.isActive())
        return false;
    // An awake static collider moved this step; an awake kinematic body may be moving.
    return true;
}

// The lowest point of an object's parts.
float Bottom(const btCollisionObject& o) {
    float bottom = std::numeric_limits<float>::max();
    ForEachPart(o, [&](int, const CoreShape& core) {
        if (core.kind == CoreShape::Kind::Box) {
            const btMatrix3x3& r = core.pose.getBasis();
            const float reach = std::fabs(r[1][0]) * core.half.x() +
                                std::fabs(r[1][1]) * core.half.y() +
                                std::fabs(r[1][2]) * core.half.z();
            bottom = std::min(bottom, core.pose.getOrigin().y() - reach);
        } else {
            bottom = std::min(bottom, std::min(core.a.y(), core.b.y()) - core.radius);
        }
    });
    return bottom;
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
            const bool otherMoves = Moving(*other);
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
        const float shift = b->surfaceY - Bottom(body);
        if (!(std::fabs(shift) <= kMaxShift))
            continue;
        btTransform t = body.getWorldTransform();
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
    }
    _touched.clear();
}
