#pragma once
// The library's shapes and poses for the engine's colliders and bodies.
//
// A box, sphere or capsule collider becomes one library shape, built at its object's scale (a
// scale that changes rebuilds it). A standalone collider sits at its object's pose moved to its
// centre; a controller's capsule stays upright whatever its object's rotation. A body sits at its
// object's pivot, its solid colliders the children of its compound.

#include <btBulletCollisionCommon.h>

#include <memory>

#include "platform/Physics.h"
#include "platform/bullet/CoreShape.h"

namespace BulletShapes {

// An object's scale as shapes are built with it: its size along each axis, within the limits.
Vec3 ScaleOf(const SceneObject& o);

std::unique_ptr<btCollisionShape> Build(const Collider& c, Vec3 scale);

// World pose of a standalone collider built at `scale`.
btTransform PoseOf(const Collider& c, Vec3 scale);

btTransform BodyPoseOf(const SceneObject& o);

}  // namespace BulletShapes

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
