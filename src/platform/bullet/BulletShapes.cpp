// Colliders' settings turned into the library's shapes and poses (see BulletShapes.h).
#include "platform/bullet/BulletShapes.h"

#include <algorithm>

#include "platform/bullet/BulletConvert.h"

// Collider settings and an object's world transform become a library shape and a rigid pose. A
// btTransform holds rotation and origin only, so the scale from ScaleOf goes into the shape's
// dimensions in Build, and a changed scale needs a new shape. ScaleOf drops the signs, so mirrored
// objects get positive sizes.
Vec3 BulletShapes::ScaleOf(const SceneObject& o) {
    Vec3 s = Abs(o.lossyScale());
    return {Extent(s.x), Extent(s.y), Extent(s.z)};
}

std::unique_ptr<btCollisionShape> BulletShapes::Build(const Collider& c, Vec3 scale) {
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
            // The largest axis scale keeps the sphere round: radius 0.5 at scale (1, 3, 2) becomes
            // 1.5.
            const float s = std::max(scale.x, std::max(scale.y, scale.z));
            return std::make_unique<btSphereShape>(Extent(c.shapeRadius() * s));
        }
        case Collider::Shape::Capsule: {
            // Controllers use the y axis whatever shapeAxis() says, matching the unrotated pose
            // PoseOf gives them.
            const int axis = c.isCharacterController() ? 1 : c.shapeAxis();
            const float along = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
            const float across = axis == 0   ? std::max(scale.y, scale.z)
                                 : axis == 1 ? std::max(scale.x, scale.z)
                                             : std::max(scale.x, scale.y);
            const float r = Extent(c.shapeRadius() * across);
            // The library measures a capsule's height between its cap centres: total height 2 with
            // radius 0.5 gives 1. A height below the diameter gives 0, a sphere.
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

btTransform BulletShapes::PoseOf(const Collider& c, Vec3 scale) {
    const SceneObject& o = c.sceneObject();
    btTransform t;
    if (c.isCharacterController()) {
        t.setIdentity();
        // The centre offset is scaled but not turned, so rotating the object leaves the
        // controller's capsule upright.
        t.setOrigin(ToBt(o.position() + Vec3::Scale(c.center(), scale)));
    } else {
        t.setRotation(ToBt(o.rotation()));
        t.setOrigin(ToBt(o.TransformPoint(c.center())));
    }
    return t;
}

btTransform BulletShapes::BodyPoseOf(const SceneObject& o) {
    btTransform t;
    t.setRotation(ToBt(o.rotation()));
    t.setOrigin(ToBt(o.position()));
    return t;
}
