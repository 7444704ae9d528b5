/*
 * Keeps one list per renderer component type of those now enabled, and works out the data drawn
 * from them: materials, trail points, particles, camera matrices and scene light. OnEnabled and
 * OnDisabled add and remove a component, and `active()` hands out the live list by reference, so
 * enabling or disabling one while walking its list can invalidate the walk. Trails and particles
 * live in fixed arrays that their late frame steps age and thin out; the age, width, size and
 * colour methods only read them. The main camera and the current light settings depend on list
 * order.
 */
#include "platform/Rendering.h"

#include <algorithm>
#include <cmath>

#include "platform/Random.h"
#include "platform/Time.h"

namespace {
// Lists of enabled renderer components, in the order they were enabled.
template <class T>
std::vector<T*>& Registry() {
    static std::vector<T*> list = [] {
        std::vector<T*> v;
        v.reserve(1024);
        return v;
    }();
    return list;
}

// Room in T's list for every T that exists, kept from the constructors: a pooled rail's trail is
// made with the pool, before play, and enabling it later never grows the list.
template <class T>
void MakeRoom(int change) {
    static size_t made = 0;
    // The sum is signed because `change` is -1 when a component is destroyed. The count falls
    // then, but the list keeps its capacity.
    made = static_cast<size_t>(static_cast<long long>(made) + change);
    auto& list = Registry<T>();
    // At least doubling keeps reallocations rare: with capacity 1024, the 1025th existing item
    // reserves 2048.
    if (list.capacity() < made)
        list.reserve(std::max(made, 2 * list.capacity()));
}

template <class T>
void Register(T* item) {
    auto& list = Registry<T>();
    // The search keeps an item from being listed, and so drawn, twice.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <class T>
void Unregister(T* item) {
    auto& list = Registry<T>();
    // Erasing shifts the later items down instead of swapping in the last one, because
    // Camera::main and RenderSettings::Current rely on enabling order. An item that is not listed
    // is ignored.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

}  // namespace

template <class T>
void EnabledListRoom<T>::Change(int by) {
    MakeRoom<T>(by);
}
// The template's body is visible only here, so a type that holds an EnabledListRoom needs its own
// line, or it will not link.
template class EnabledListRoom<MeshRenderer>;
template class EnabledListRoom<TrailRenderer>;
template class EnabledListRoom<ParticleEffect>;
template class EnabledListRoom<TextLabel3D>;

namespace {
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

// --- Material

std::shared_ptr<Material> Material::Create(std::string name, Color color, bool transparent) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->transparent = transparent;
    return m;
}

// --- MeshRenderer

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      castShadows(other.castShadows),
      receiveShadows(other.receiveShadows),
      _materials(other._materials) {}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    // The new materials may be shared with other renderers. Leaving the flag set would let
    // material() hand one out for editing without copying it.
    _ownsFirstMaterial = false;
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return _materials.empty() ? nullptr : _materials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
    } else {
        _materials.front() = std::move(material);
    }
    _ownsFirstMaterial = false;
}

Material& MeshRenderer::material() {
    // A missing first material is replaced by a default one. SetSharedMaterial clears the
    // ownership flag, so the default then goes through the copy below as well.
    if (_materials.empty() || !_materials.front()) {
        SetSharedMaterial(std::make_shared<Material>());
    }
    if (!_ownsFirstMaterial) {
        auto own = std::make_shared<Material>(*_materials.front());
        own->name += " (instance)";
        _materials.front() = std::move(own);
        _ownsFirstMaterial = true;
    }
    return *_materials.front();
}

const std::vector<MeshRenderer*>& MeshRenderer::active() {
    return Registry<MeshRenderer>();
}
void MeshRenderer::OnEnabled() {
    Register(this);
}
void MeshRenderer::OnDisabled() {
    Unregister(this);
}

// --- TrailRenderer

const TrailRenderer::Point& TrailRenderer::point(int index) const {
    // Index 0 is the oldest point and the slots wrap around: with `_head` 62, index 3 is slot 1.
    // The index must be below `_count`; it is not checked here.
    return _points[static_cast<size_t>((_head + index) % kMaxPoints)];
}

float TrailRenderer::NormalisedAge(int index) const {
    if (time <= 0.0f)
        return 1.0f;
    return MathF::Clamp01((Time::time() - point(index).birthTime) / time);
}

float TrailRenderer::WidthAt(float normalisedAge) const {
    return MathF::LerpUnclamped(startWidth, endWidth, MathF::Clamp01(normalisedAge));
}

Color TrailRenderer::ColorAt(float normalisedAge) const {
    Color c = Color::Lerp(startColor, endColor, normalisedAge);
    // The product includes alpha, so a half-transparent tint on a half-transparent material gives
    // 0.25.
    return material ? Multiply(c, material->color) : c;
}

void TrailRenderer::Push(Vec3 position, float now) {
    if (_count == kMaxPoints) {
        // Full: the oldest point gives way, so a long trail shortens instead of growing.
        _head = (_head + 1) % kMaxPoints;
        --_count;
    }
    _points[static_cast<size_t>((_head + _count) % kMaxPoints)] = {position, now};
    ++_count;
}

void TrailRenderer::OnLateFrameStep() {
    const float now = Time::time();
    // Points are stored in order of birth, so the loop can stop at the first one young enough.
    // This runs before the `emitting` test so that a trail still fades out after emission stops.
    while (_count > 0 && now - point(0).birthTime > time) {
        _head = (_head + 1) % kMaxPoints;
        --_count;
    }
    if (_count == 0)
        _head = 0;
    if (!emitting)
        return;
    const Vec3 here = sceneObject().position();
    // The empty test must come first, since point(-1) does not exist. Distance is measured from
    // the last point laid, so slow movement adds up over several frames until it reaches the
    // minimum.
    if (_count == 0 || Vec3::Distance(point(_count - 1).position, here) >= minVertexDistance) {
        Push(here, now);
    }
}

const std::vector<TrailRenderer*>& TrailRenderer::active() {
    return Registry<TrailRenderer>();
}
void TrailRenderer::OnEnabled() {
    Register(this);
}
void TrailRenderer::OnDisabled() {
    Unregister(this);
    // Without this, enabling the trail elsewhere could join its old points to the new position.
    Clear();
    _head = 0;
}

// --- ParticleEffect

void ParticleEffect::Play() {
    const Vec3 origin = sceneObject().position();
    const Vec3 up = sceneObject().up();
    // `burstCount` is a public field that code can set to any value, so it is limited again here.
    // Particles still alive from an earlier burst stay.
    const int n = std::clamp(burstCount, 0, kMaxParticles);
    for (int i = 0; i < n; ++i) {
        Vec3 dir;
        float spread;
        if (ownRandom) {
            // A uniform height z with a uniform angle spreads directions evenly over the sphere.
            // `ring` is the circle's radius at that height: z = 0.6 gives 0.8. The max guards the
            // root against rounding below zero.
            const float z = 2.0f * OwnValue() - 1.0f;
            const float angle = 6.28318531f * OwnValue();
            const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = Vec3(ring * std::cos(angle), ring * std::sin(angle), z);
            spread = 0.55f + 0.45f * OwnValue();
        } else {
            dir = Random::onUnitSphere();
            spread = Random::Range(0.55f, 1.0f);
        }
        // Mirrors a downward direction through the plane across `up`, keeping its length: with up
        // (0, 1, 0), (0, -0.6, 0.8) becomes (0, 0.6, 0.8).
        if (upwardsOnly && Vec3::Dot(dir, up) < 0.0f)
            dir = dir - up * (2.0f * Vec3::Dot(dir, up));
        // A spread of speeds keeps a burst from looking like one expanding shell.
        const float speed = startSpeed * spread;
        Particle p{origin, dir * speed, 0.0f};
        if (_count < kMaxParticles) {
            _particles[static_cast<size_t>(_count++)] = p;
        } else {
            // Replaying a burst over a full pool recycles the oldest particle slot.
            _particles[static_cast<size_t>(i % kMaxParticles)] = p;
        }
    }
}

float ParticleEffect::OwnValue() {
    // A xorshift step. The state must never be zero, because zero would only produce zero; from a
    // nonzero state these shifts cannot reach it.
    _ownState ^= _ownState << 13;
    _ownState ^= _ownState >> 17;
    _ownState ^= _ownState << 5;
    // The top 24 bits fit a float exactly, so the largest result stays just below 1 instead of
    // rounding up to it.
    return static_cast<float>(_ownState >> 8) / 16777216.0f;
}

void ParticleEffect::Stop() {
    _count = 0;
}

float ParticleEffect::NormalisedAge(int index) const {
    if (lifetime <= 0.0f)
        return 1.0f;
    return MathF::Clamp01(particle(index).age / lifetime);
}

float ParticleEffect::SizeAt(float normalisedAge) const {
    // A particle ends at 30% of its starting size, so 0.18 shrinks to 0.054.
    return startSize * (1.0f - 0.7f * MathF::Clamp01(normalisedAge));
}

Color ParticleEffect::ColorAt(float normalisedAge) const {
    Color c = startColor;
    c.a *= 1.0f - MathF::Clamp01(normalisedAge);
    return c;
}

void ParticleEffect::OnLateFrameStep() {
    const float dt = Time::deltaTime();
    int kept = 0;
    for (int i = 0; i < _count; ++i) {
        Particle p = _particles[static_cast<size_t>(i)];
        p.age += dt;
        // Survivors are packed towards the front in place. `kept` never passes `i`, so no unread
        // particle is overwritten, and order is preserved.
        if (p.age >= lifetime)
            continue;
        // Gravity acts along world Y, whatever the object's rotation. Velocity changes before
        // position, so the move already uses the new speed.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        _particles[static_cast<size_t>(kept++)] = p;
    }
    _count = kept;
}

const std::vector<ParticleEffect*>& ParticleEffect::active() {
    return Registry<ParticleEffect>();
}
void ParticleEffect::OnEnabled() {
    Register(this);
    if (playOnEnable)
        Play();
}
void ParticleEffect::OnDisabled() {
    Unregister(this);
    Stop();
}

// --- TextLabel3D

const std::vector<TextLabel3D*>& TextLabel3D::active() {
    return Registry<TextLabel3D>();
}
void TextLabel3D::OnEnabled() {
    Register(this);
}
void TextLabel3D::OnDisabled() {
    Unregister(this);
}

// --- Camera

Camera* Camera::main() {
    const auto& cams = Registry<Camera>();
    for (Camera* c : cams) {
        // Tags are compared on each call, so retagging a camera takes effect at the next call.
        if (c->sceneObject().CompareTag("MainCamera"))
            return c;
    }
    return cams.empty() ? nullptr : cams.front();
}

Mat4 Camera::ViewMatrix() const {
    const SceneObject& o = sceneObject();
    return ViewMatrix(o.position(), o.rotation());
}

Mat4 Camera::ViewMatrix(Vec3 position, Quat rotation) {
    // The pose without scale, inverted; then Z is flipped, because GL looks down -Z while the
    // game's forward is +Z.
    Mat4 view = Mat4::TRS(position, rotation, Vec3::one()).inverse();
    // Matrices are stored by column, so these are entries 2, 6, 10 and 14, the row that yields eye
    // Z. A point 5 units ahead gets eye Z -5.
    for (int col = 0; col < 4; ++col)
        view.m[col * 4 + 2] = -view.m[col * 4 + 2];
    return view;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return ProjectionMatrix(aspect, fieldOfView);
}

Mat4 Camera::ProjectionMatrix(float aspect, float fieldOfViewDegrees) const {
    return Perspective(fieldOfViewDegrees, aspect, nearClipPlane, farClipPlane);
}

Mat4 Camera::Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
    // The limits keep the tangent finite and above zero. At 90 degrees `f` is 1; at 60 it is about
    // 1.73.
    const float fov = std::clamp(fieldOfViewDegrees, 1.0f, 179.0f);
    const float f = 1.0f / std::tan(fov * MathF::Deg2Rad * 0.5f);
    const float n = std::max(nearClip, 1e-3f);
    const float fa = std::max(farClip, n + 1e-3f);
    if (aspect <= 0.0f)
        aspect = 1.0f;
    Mat4 p;
    std::fill(std::begin(p.m), std::end(p.m), 0.0f);
    p.m[0] = f / aspect;
    p.m[5] = f;
    // Together with entries 11 and 14 this maps the near plane to depth -1 and the far plane to +1
    // after the divide by w, which is -eye.z.
    p.m[10] = (fa + n) / (n - fa);
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * fa * n / (n - fa);
    return p;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    const Mat4 view = ViewMatrix();
    const Vec3 eye = view.MultiplyPoint(world);
    const Mat4 proj = ProjectionMatrix(screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f);
    const float* m = proj.m;
    const float cx = m[0] * eye.x + m[4] * eye.y + m[8] * eye.z + m[12];
    const float cy = m[1] * eye.x + m[5] * eye.y + m[9] * eye.z + m[13];
    const float cw = m[3] * eye.x + m[7] * eye.y + m[11] * eye.z + m[15];
    // A point level with the camera has w near zero, so a tiny value avoids dividing by zero.
    // Behind the camera w is negative and x and y come out mirrored, so callers should check the
    // sign of the returned z first.
    const float w = std::fabs(cw) < 1e-6f ? 1e-6f : cw;
    return {(cx / w * 0.5f + 0.5f) * screenSize.x, (cy / w * 0.5f + 0.5f) * screenSize.y, -eye.z};
}

const std::vector<Camera*>& Camera::active() {
    return Registry<Camera>();
}
void Camera::OnEnabled() {
    Register(this);
}
void Camera::OnDisabled() {
    Unregister(this);
}

// --- RenderSettings

const RenderSettings& RenderSettings::Current() {
    static const RenderSettings defaults;
    const auto& scenes = Registry<SceneLighting>();
    // The reference points into the first enabled component, so fetch it again instead of keeping
    // it across a scene change.
    return scenes.empty() ? defaults : scenes.front()->settings;
}

const std::vector<SceneLighting*>& SceneLighting::active() {
    return Registry<SceneLighting>();
}
void SceneLighting::OnEnabled() {
    Register(this);
}
void SceneLighting::OnDisabled() {
    Unregister(this);
}
