/*
 * Connects game-facing physics components and queries to whichever simulation backend is
 * installed, and keeps the table of layer names. Components register with the service when
 * enabled, and a slot of 0 or more marks one the backend tracks. Setters store the value in the
 * component first and then notify the backend if there is a slot, so settings can be changed
 * before registration. Queries reject unusable arguments here, so a backend receives unit
 * directions and a plain yes or no about triggers.
 */
#include "platform/Physics.h"

#include <algorithm>
#include <array>

#include "platform/CharacterController.h"
#include "platform/Log.h"

// --- layer names

namespace {
// The table is a function-local static, built on first use, so it is ready even if another file's
// static initialiser names a layer. Callers get a reference to the one shared array, and writes
// through it are seen by every lookup.
std::array<std::string, LayerMask::kLayerCount>& LayerNames() {
    static std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}

PhysicsService* g_physics = nullptr;
bool g_queriesHitTriggers = true;

// Reduces the three-way choice to the bool the backend takes: UseGlobal reads the current global
// switch, Collide gives true and Ignore gives false.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? g_queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}
}  // namespace

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Errorf("Layer {} is outside 0..31; its name \"{}\" is ignored", layer, name);
        return;
    }
    LayerNames()[static_cast<size_t>(layer)] = std::move(name);
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount)
        return {};
    return LayerNames()[static_cast<size_t>(layer)];
}

int LayerMask::NameToLayer(std::string_view name) {
    // Layers without a name hold empty strings, so an empty search would otherwise match the first
    // unnamed layer.
    if (name.empty())
        return -1;
    const auto& names = LayerNames();
    // Scans upwards, so if two layers share a name the lower index wins.
    for (int i = 0; i < kLayerCount; ++i) {
        if (names[static_cast<size_t>(i)] == name)
            return i;
    }
    return -1;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        // Unknown names add no bit instead of failing. For example, names found at layers 0 and 3
        // give 1 | 8 = 9, and a list with no known name gives 0.
        if (layer >= 0)
            mask |= 1 << layer;
    }
    return mask;
}

Rigidbody* RaycastHit::rigidbody() const {
    // The body may sit on an ancestor of the collider's object, and the result is null for a
    // collider that has no body.
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}
SceneObject* RaycastHit::sceneObject() const {
    return collider != nullptr ? &collider->sceneObject() : nullptr;
}

// --- service

PhysicsService::PhysicsService() {
    if (g_physics != nullptr)
        Log::Error("A second physics service replaces the first");
    g_physics = this;
}
PhysicsService::~PhysicsService() {
    // Clears the pointer only if it still refers to this service. When a second service has taken
    // over, destroying the first must leave the second installed.
    if (g_physics == this)
        g_physics = nullptr;
}
PhysicsService* PhysicsService::Current() {
    return g_physics;
}

// --- Rigidbody

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      _mass(other._mass),
      _drag(other._drag),
      _angularDrag(other._angularDrag),
      _useGravity(other._useGravity),
      _isKinematic(other._isKinematic),
      _constraints(other._constraints),
      _velocity(other.velocity()),
      _angularVelocity(other.angularVelocity()) {}

// A copied body starts with slot -1, since the copy constructor leaves the slot out, so destroying
// an unregistered copy never releases the original's entry.
Rigidbody::~Rigidbody() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->ReleaseBody(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // The old mass stays, which keeps the division in AddForce valid.
    if (!(mass > 0.0f)) {
        Log::Errorf("Mass {} of the rigid body on {} must be positive; left at {}", mass,
                    sceneObject().name(), _mass);
        return;
    }
    _mass = mass;
    SettingsChanged();
}
void Rigidbody::SetDrag(float drag) {
    _drag = std::max(0.0f, drag);
    SettingsChanged();
}
void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
    SettingsChanged();
}
void Rigidbody::SetUseGravity(bool on) {
    _useGravity = on;
    SettingsChanged();
}
void Rigidbody::SetIsKinematic(bool on) {
    if (on == _isKinematic)
        return;
    _isKinematic = on;
    SettingsChanged();
}
void Rigidbody::SetConstraints(int constraints) {
    // Drops bits that are not constraint flags: FreezeAll is 126, so 113 is stored as 112, which
    // is FreezeRotation.
    _constraints = constraints & FreezeAll;
    SettingsChanged();
}
void Rigidbody::SetFreezeRotation(bool on) {
    // Changes only the three rotation bits, so position constraints set earlier survive either
    // way.
    SetConstraints(on ? (_constraints | FreezeRotation) : (_constraints & ~FreezeRotation));
}

void Rigidbody::SettingsChanged() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->BodyChanged(*this);
}

// While the body has a slot the backend holds the true value and the field may be out of date. The
// copy constructor reads through this method, so a copy of a moving body starts with its current
// velocity.
Vec3 Rigidbody::velocity() const {
    return _slot >= 0 && g_physics != nullptr ? g_physics->Velocity(*this, false) : _velocity;
}
void Rigidbody::SetVelocity(Vec3 v) {
    _velocity = v;
    // The last argument selects the kind of velocity: false for linear, true for angular.
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->SetVelocity(*this, v, false);
}
Vec3 Rigidbody::angularVelocity() const {
    return _slot >= 0 && g_physics != nullptr ? g_physics->Velocity(*this, true) : _angularVelocity;
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
    _angularVelocity = w;
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->SetVelocity(*this, w, true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (_isKinematic)
        return;
    if (_slot >= 0 && g_physics != nullptr) {
        // The final false means a linear force; AddTorque passes true through the same backend
        // call.
        g_physics->AddForce(*this, force, mode, false);
    } else if (mode == ForceMode::Impulse) {
        // Outside the world an impulse changes the stored velocity directly: 10 on a mass of 2
        // adds 5. Force and Acceleration need a step to act over, so here they have no effect.
        _velocity += force / _mass;
    } else if (mode == ForceMode::VelocityChange) {
        _velocity += force;
    }
}
void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    AddForce(sceneObject().TransformDirection(force), mode);
}
void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (_isKinematic)
        return;
    if (_slot >= 0 && g_physics != nullptr) {
        g_physics->AddForce(*this, torque, mode, true);
    } else if (mode == ForceMode::VelocityChange) {
        // Only VelocityChange can be applied without the backend, as the other modes depend on a
        // step or on the body's inertia, which is not stored here.
        _angularVelocity += torque;
    }
}
void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    AddTorque(sceneObject().TransformDirection(torque), mode);
}

bool Rigidbody::IsSleeping() const {
    return _slot >= 0 && g_physics != nullptr && g_physics->IsSleeping(*this);
}
void Rigidbody::Sleep() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->SetSleeping(*this, true);
}
void Rigidbody::WakeUp() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->SetSleeping(*this, false);
}

void Rigidbody::OnEnabled() {
    if (g_physics != nullptr)
        g_physics->AddBody(*this);
}
void Rigidbody::OnDisabled() {
    // Both velocities must be read before RemoveBody, while the backend still has the body.
    if (_slot >= 0 && g_physics != nullptr) {
        // The world's velocity is kept for when the body comes back.
        _velocity = g_physics->Velocity(*this, false);
        _angularVelocity = g_physics->Velocity(*this, true);
        g_physics->RemoveBody(*this);
    }
}
void Rigidbody::OnDestroyed() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->ReleaseBody(*this);
}

// --- ConstantForce

void ConstantForce::OnEnabled() {
    _body = GetComponent<Rigidbody>();
    // A force switched on (or off) changes what a resting body would do: it must look again.
    if (Rigidbody* rb = _body.get())
        rb->WakeUp();
}

void ConstantForce::OnDisabled() {
    if (Rigidbody* rb = _body.get())
        rb->WakeUp();
}

void ConstantForce::OnPhysicsStep() {
    Rigidbody* rb = _body.get();
    // Looks the body up again when the reference is empty, which covers a Rigidbody added after
    // this component was enabled.
    if (rb == nullptr)
        _body = rb = GetComponent<Rigidbody>();
    if (rb == nullptr || rb->isKinematic() || rb->IsSleeping())
        return;
    // The relative parts are turned into world space every step, so they follow the object as it
    // rotates, while the world parts keep their direction.
    const Vec3 f = force + sceneObject().TransformDirection(relativeForce);
    const Vec3 t = torque + sceneObject().TransformDirection(relativeTorque);
    if (f.sqrMagnitude() > 0.0f)
        rb->AddForce(f, ForceMode::Force);
    if (t.sqrMagnitude() > 0.0f)
        rb->AddTorque(t, ForceMode::Force);
}

// --- Collider

Collider::Collider(const Collider& other)
    : Component(other), _isTrigger(other._isTrigger), _center(other._center) {}

Collider::~Collider() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->ReleaseCollider(*this);
}

void Collider::SetIsTrigger(bool on) {
    // An unchanged value returns early, so the backend is not told to update a collider for
    // nothing.
    if (on == _isTrigger)
        return;
    _isTrigger = on;
    ShapeChanged();
}
void Collider::SetCenter(Vec3 c) {
    _center = c;
    ShapeChanged();
}
// Every shape setter ends here. Without a slot the new value simply stays in the field.
void Collider::ShapeChanged() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->ColliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>(true);
}

void Collider::OnEnabled() {
    if (g_physics != nullptr)
        g_physics->AddCollider(*this);
}
void Collider::OnDisabled() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->RemoveCollider(*this);
}
void Collider::OnDestroyed() {
    if (_slot >= 0 && g_physics != nullptr)
        g_physics->ReleaseCollider(*this);
}

void BoxCollider::SetSize(Vec3 size) {
    // Clamps each side separately, so (-1, 2, 3) becomes (0, 2, 3).
    _size = {std::max(0.0f, size.x), std::max(0.0f, size.y), std::max(0.0f, size.z)};
    ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
    _radius = std::max(0.0f, radius);
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
    _radius = std::max(0.0f, radius);
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = std::max(0.0f, height);
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Errorf("Capsule direction {} on {} must be 0, 1 or 2; left at {}", axis,
                    sceneObject().name(), _direction);
        return;
    }
    _direction = axis;
    ShapeChanged();
}

// --- queries

namespace Physics {
Vec3 gravity() {
    // Without a service this fixed default is returned, and a SetGravity call made in that state
    // is not remembered.
    return g_physics != nullptr ? g_physics->gravity() : Vec3(0, -9.81f, 0);
}
void SetGravity(Vec3 g) {
    if (g_physics != nullptr)
        g_physics->SetGravity(g);
}
bool queriesHitTriggers() {
    return g_queriesHitTriggers;
}
void SetQueriesHitTriggers(bool on) {
    // Stored in this file and not in the service, so it can be set before a backend exists and
    // outlasts a replacement.
    g_queriesHitTriggers = on;
}
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (g_physics != nullptr)
        g_physics->IgnoreLayerCollision(layer1, layer2, ignore);
}
bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return g_physics != nullptr && g_physics->GetIgnoreLayerCollision(layer1, layer2);
}
void SyncTransforms() {
    if (g_physics != nullptr)
        g_physics->SyncTransforms();
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
    // Cleared before any check, so a miss or a refused call never leaves the previous hit in the
    // caller's struct.
    hit = {};
    // A zero direction cannot be normalised, and the negated test also refuses a NaN distance.
    if (g_physics == nullptr || direction.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) {
        return false;
    }
    // Because the direction is normalised, maxDistance is a length in world units: direction (0,
    // 0, 5) with maxDistance 2 reaches 2 units, not 10.
    return g_physics->Raycast(origin, direction.normalized(), hit, maxDistance, layerMask,
                              HitTriggers(triggers));
}
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                int layerMask, QueryTriggerInteraction triggers) {
    hit = {};
    // A buffer of one is enough because results come nearest first, so the single entry written is
    // the closest hit.
    return SphereCastNonAlloc(origin, radius, direction, &hit, 1, maxDistance, layerMask,
                              triggers) > 0;
}
int SphereCastNonAlloc(Vec3 origin, float radius, Vec3 direction, RaycastHit* results, int capacity,
                       float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // A radius of zero is allowed, while a negative or NaN radius returns 0 hits. The buffer is
    // left untouched on this path, so callers must go by the returned count.
    if (g_physics == nullptr || results == nullptr || capacity <= 0 ||
        direction.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !(radius >= 0.0f)) {
        return 0;
    }
    return g_physics->SphereCastAll(origin, radius, direction.normalized(), results, capacity,
                                    maxDistance, layerMask, HitTriggers(triggers));
}
int OverlapSphereNonAlloc(Vec3 center, float radius, Collider** results, int capacity,
                          int layerMask, QueryTriggerInteraction triggers) {
    if (g_physics == nullptr || results == nullptr || capacity <= 0 || !(radius >= 0.0f))
        return 0;
    return g_physics->OverlapSphere(center, radius, results, capacity, layerMask,
                                    HitTriggers(triggers));
}
}  // namespace Physics
