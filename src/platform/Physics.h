#pragma once
// Rigid bodies, colliders, trigger volumes and scene queries, as game code sees them.
//
// The simulation is a service (PhysicsService) that a backend adds to the engine; the Bullet one
// is platform/bullet/PhysicsWorld.h (InstallPhysics). It steps in the fixed physics phase, after
// the physics-step hooks. Without it the components keep their settings and queries find nothing.
//
// Registration follows the component lifecycle: a collider or body is in the world while it is
// enabled on an active object, and leaves it when disabled, deactivated or destroyed.
//
// Poses: static colliders, triggers and kinematic bodies follow their objects (an object moved by
// code is where the next step and the next query see it); dynamic bodies write their pose back to
// their objects after each step.
//
// Triggers: a pair of colliders of which at least one is a trigger reports when at least one side
// has a rigid body (on its object or an ancestor) or is a character controller. Both objects'
// components get OnTriggerEntered on the first step of the touch, OnTriggerStaying on every later
// step while it lasts, and OnTriggerExited on the first step without it. A collider switched off
// while touching produces its exits in the next step; one destroyed while touching produces them
// at once, to the other side only. So a trigger switched off and on again is entered afresh.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/LayerMask.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class Collider;
class Rigidbody;
class CharacterController;

enum class ForceMode {
    Force,           // mass x distance / time^2, over the step
    Acceleration,    // distance / time^2, over the step, whatever the mass
    Impulse,         // mass x distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Axes a rigid body may not move or turn along.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

// One hit of a ray or sphere cast.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;

    Rigidbody* rigidbody() const;
    SceneObject* sceneObject() const;
};

// --- components

// A rigid body moved by the simulation, or by its object when kinematic. Its shape is made of the
// solid colliders on its own object; triggers on it and below it count as attached to it.
class Rigidbody : public Component {
    TL_COMPONENT(Rigidbody)
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // --- settings (take effect at once)
    float mass() const { return _mass; }
    void SetMass(float mass);
    // Slows the velocity by drag x velocity per second, as air does.
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool on);
    // A kinematic body ignores forces and follows its object; it still pushes dynamic bodies and
    // counts for trigger pairs.
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool on);
    int constraints() const { return _constraints; }
    void SetConstraints(int constraints);
    bool freezeRotation() const { return (_constraints & FreezeRotation) == FreezeRotation; }
    void SetFreezeRotation(bool on);

    // --- motion
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    float speed() const { return velocity().magnitude(); }
    // Force and Acceleration act over the next step; Impulse and VelocityChange at once. A
    // kinematic body ignores them.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Pose of the body; for a kinematic body the object's pose.
    Vec3 position() const { return sceneObject().position(); }
    Quat rotation() const { return sceneObject().rotation(); }
    void MovePosition(Vec3 p) { sceneObject().SetPosition(p); }
    void MoveRotation(Quat q) { sceneObject().SetRotation(q); }

    // --- sleeping (a body at rest stops being simulated until something wakes it)
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Backend bookkeeping.
    int physicsSlot() const { return _slot; }
    void SetPhysicsSlot(int slot) { _slot = slot; }

    TL_FIELDS(Rigidbody, t) {
        t.Field("mass", &Rigidbody::mass, &Rigidbody::SetMass).Above(0);
        t.Field("drag", &Rigidbody::drag, &Rigidbody::SetDrag).Min(0).Ratio();
        t.Field("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag).Min(0).Ratio();
        t.Field("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
        t.Field("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
        // Sums of RigidbodyConstraints; freezeRotation is the common case by name.
        t.Field("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
            .Range(0, FreezeAll);
        t.Field("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::SetFreezeRotation);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void SettingsChanged();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    int _constraints = FreezeNone;
    // Kept here while the body is not in a world.
    Vec3 _velocity;
    Vec3 _angularVelocity;
    int _slot = -1;
};

// Adds the same force and torque to the rigid body of its object every physics step while enabled.
// A body that has come to rest and sleeps stays asleep: a steady push that did not move it before
// will not move it now, and a yard of resting rails then costs the simulation nothing. Anything
// that touches or pushes the body wakes it, and the force acts again; so does switching the
// component on or off. Code that changes the force of a sleeping body wakes it (WakeUp).
class ConstantForce : public Component {
    TL_COMPONENT(ConstantForce)

    // --- settings
    Vec3 force;          // world space
    Vec3 relativeForce;  // the object's space
    Vec3 torque;
    Vec3 relativeTorque;

    TL_FIELDS(ConstantForce, t) {
        t.Field("force", &ConstantForce::force).Force();
        t.Field("relativeForce", &ConstantForce::relativeForce).Force();
        t.Field("torque", &ConstantForce::torque).Force();
        t.Field("relativeTorque", &ConstantForce::relativeTorque).Force();
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnPhysicsStep() override;

private:
    Ref<Rigidbody> _body;
};

// Base of every collider: a shape placed at `center` in its object's space (scaled with the
// object), solid or a trigger volume. Switching it off takes it out of the world.
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    // --- settings
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool on);
    Vec3 center() const { return _center; }
    void SetCenter(Vec3 c);

    // --- relations
    // The rigid body on this object or its nearest ancestor that has one.
    Rigidbody* attachedRigidbody() const;

    // --- shape, for the backend; sizes in the object's space
    virtual Shape shape() const = 0;
    virtual Vec3 boxSize() const { return Vec3::zero(); }
    virtual float shapeRadius() const { return 0.0f; }
    virtual float shapeHeight() const { return 0.0f; }
    // 0, 1 or 2: the capsule's axis (x, y, z).
    virtual int shapeAxis() const { return 1; }
    virtual bool isCharacterController() const { return false; }

    // Backend bookkeeping.
    int physicsSlot() const { return _slot; }
    void SetPhysicsSlot(int slot) { _slot = slot; }

protected:
    Collider() = default;
    Collider(const Collider& other);
    void ShapeChanged();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    bool _isTrigger = false;
    Vec3 _center;
    int _slot = -1;
};

class BoxCollider : public Collider {
    TL_COMPONENT(BoxCollider)
    BoxCollider() = default;

    Vec3 size() const { return _size; }
    void SetSize(Vec3 size);

    Shape shape() const override { return Shape::Box; }
    Vec3 boxSize() const override { return _size; }

    TL_FIELDS(BoxCollider, t) {
        t.Field("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
        t.Field("center", &Collider::center, &Collider::SetCenter).Position();
        t.Field("size", &BoxCollider::size, &BoxCollider::SetSize).Size();
    }
    // Every side of the box above 0.
    void CheckContent(FieldContext& context) const;

private:
    Vec3 _size = Vec3::one();
};

class SphereCollider : public Collider {
    TL_COMPONENT(SphereCollider)
    SphereCollider() = default;

    float radius() const { return _radius; }
    void SetRadius(float radius);

    Shape shape() const override { return Shape::Sphere; }
    float shapeRadius() const override { return _radius; }

    TL_FIELDS(SphereCollider, t) {
        t.Field("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
        t.Field("center", &Collider::center, &Collider::SetCenter).Position();
        t.Field("radius", &SphereCollider::radius, &SphereCollider::SetRadius).Above(0).Size();
    }

private:
    float _radius = 0.5f;
};

class CapsuleCollider : public Collider {
    TL_COMPONENT(CapsuleCollider)
    CapsuleCollider() = default;

    float radius() const { return _radius; }
    void SetRadius(float radius);
    // End to end, caps included; never less than twice the radius.
    float height() const { return _height; }
    void SetHeight(float height);
    // 0, 1 or 2 for the x, y or z axis.
    int direction() const { return _direction; }
    void SetDirection(int axis);

    Shape shape() const override { return Shape::Capsule; }
    float shapeRadius() const override { return _radius; }
    float shapeHeight() const override { return _height; }
    int shapeAxis() const override { return _direction; }

    TL_FIELDS(CapsuleCollider, t) {
        t.Field("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
        t.Field("center", &Collider::center, &Collider::SetCenter).Position();
        t.Field("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius).Above(0).Size();
        t.Field("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight).Above(0).Size();
        t.Field("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection)
            .Range(0, 2);
    }

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

// --- the service a backend provides

class PhysicsService : public EngineService {
public:
    PhysicsService();
    ~PhysicsService() override;
    PhysicsService(const PhysicsService&) = delete;
    PhysicsService& operator=(const PhysicsService&) = delete;

    // The installed world, or null.
    static PhysicsService* Current();

    // --- registration, called by the components
    virtual void AddCollider(Collider& c) = 0;
    virtual void RemoveCollider(Collider& c) = 0;
    virtual void ReleaseCollider(Collider& c) = 0;
    virtual void ColliderChanged(Collider& c) = 0;
    virtual void AddBody(Rigidbody& rb) = 0;
    virtual void RemoveBody(Rigidbody& rb) = 0;
    virtual void ReleaseBody(Rigidbody& rb) = 0;
    virtual void BodyChanged(Rigidbody& rb) = 0;

    // --- bodies in the world
    virtual Vec3 Velocity(const Rigidbody& rb, bool angular) const = 0;
    virtual void SetVelocity(Rigidbody& rb, Vec3 v, bool angular) = 0;
    virtual void AddForce(Rigidbody& rb, Vec3 amount, ForceMode mode, bool torque) = 0;
    virtual bool IsSleeping(const Rigidbody& rb) const = 0;
    virtual void SetSleeping(Rigidbody& rb, bool sleeping) = 0;

    // --- character controllers; returns the collision flags of the move
    virtual int MoveCharacter(CharacterController& cc, Vec3 displacement) = 0;

    // --- queries (see Physics)
    virtual bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, bool hitTriggers) = 0;
    virtual int SphereCastAll(Vec3 origin, float radius, Vec3 direction, RaycastHit* results,
                              int capacity, float maxDistance, int layerMask, bool hitTriggers) = 0;
    virtual int OverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                              int layerMask, bool hitTriggers) = 0;

    // --- world settings
    virtual Vec3 gravity() const = 0;
    virtual void SetGravity(Vec3 g) = 0;
    virtual void IgnoreLayerCollision(int layer1, int layer2, bool ignore) = 0;
    virtual bool GetIgnoreLayerCollision(int layer1, int layer2) const = 0;
    // Brings the world up to date with objects moved by code (queries and steps do it anyway).
    virtual void SyncTransforms() = 0;
};

// Scene queries and world settings. Results go into caller-owned buffers: a query never allocates.
// Without a physics service they find nothing.
namespace Physics {
inline constexpr float kInfinity = 1e30f;

Vec3 gravity();
void SetGravity(Vec3 g);
// Whether queries asked with UseGlobal see trigger volumes (true by default).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool on);
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
void SyncTransforms();

// The nearest hit along a ray.
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             int layerMask = LayerMask::kEverything,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
             int layerMask = LayerMask::kEverything,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The nearest hit of a sphere swept along a direction. Colliders the sphere already overlaps at
// its start are not hits.
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                float maxDistance = kInfinity, int layerMask = LayerMask::kEverything,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every hit of a swept sphere, up to `capacity`, nearest first; returns the number written.
int SphereCastNonAlloc(Vec3 origin, float radius, Vec3 direction, RaycastHit* results, int capacity,
                       float maxDistance = kInfinity, int layerMask = LayerMask::kEverything,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Colliders touching or inside a sphere, up to `capacity`; returns the number written. The order
// is the world's, the same for the same scene.
int OverlapSphereNonAlloc(Vec3 center, float radius, Collider** results, int capacity,
                          int layerMask = LayerMask::kEverything,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
}  // namespace Physics
