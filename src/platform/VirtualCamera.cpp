// Virtual cameras, the state map that selects one from an animator, and the brain that shows it.
#include "platform/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Time.h"

namespace {
// Enabled cameras and state maps, in the order they were enabled; the brain walks these every
// frame instead of searching the scene, so a steady frame allocates nothing.
std::vector<VirtualCamera*>& Cameras() {
    // Built on first use, so the list exists whenever the first camera enables itself; up to 64
    // cameras fit before a push has to reallocate.
    static std::vector<VirtualCamera*> cameras = [] {
        std::vector<VirtualCamera*> v;
        v.reserve(64);
        return v;
    }();
    return cameras;
}
std::vector<CameraStateMap*>& StateMaps() {
    static std::vector<CameraStateMap*> maps = [] {
        std::vector<CameraStateMap*> v;
        v.reserve(8);
        return v;
    }();
    return maps;
}
// Keeps the order of the remaining items, which the state map walk relies on; an item that is not
// in the list changes nothing.
template <class T>
void Unlist(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
// Grows with every enable, so a larger number means enabled later, and enabling a camera again
// moves it ahead of others of equal priority.
unsigned g_activations = 0;

// Share of the remaining gap closed in `dt` seconds when 99% of it closes in `damping` seconds.
float DampShare(float damping, float dt) {
    // Tested before dt, so an undamped axis snaps even in a frame of zero length; it also keeps
    // the division below from dividing by zero.
    if (damping <= 0.0f)
        return 1.0f;
    if (dt <= 0.0f)
        return 0.0f;
    // exp(-ln 100) leaves 1% of the gap. With damping 1, a step of 0.5 s closes 90%; two of them
    // leave 0.1 * 0.1 = 0.01, the same as one step of 1 s.
    constexpr float kLn100 = 4.60517019f;
    return 1.0f - std::exp(-kLn100 * dt / damping);
}

// Degrees from +z towards +x, so (1, 0, 0) gives 90.
float Yaw(Vec3 f) {
    return std::atan2(f.x, f.z) * MathF::Rad2Deg;
}
// Expects a unit vector; looking down is positive. The clamp keeps asin from returning NaN when
// rounding pushes y slightly past 1.
float Pitch(Vec3 f) {
    return std::asin(MathF::Clamp(-f.y, -1.0f, 1.0f)) * MathF::Rad2Deg;
}

// A number in [0, 1) from three small integers; stable across runs and compilers.
float Hash01(uint64_t a, uint64_t b, uint64_t c) {
    uint64_t x =
        a * 0x9E3779B97F4A7C15ull ^ (b + 0xBF58476D1CE4E5B9ull) * 0x94D049BB133111EBull ^ c;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and never
    // rounds up to 1.
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}
}  // namespace

// --- virtual camera

void VirtualCamera::OnEnabled() {
    // A camera that was off snaps to its targets on its next update instead of damping from an old
    // position.
    _previousValid = false;
    _activationOrder = ++g_activations;
    Cameras().push_back(this);
}

void VirtualCamera::OnDisabled() {
    Unlist(Cameras(), this);
}

void VirtualCamera::RemapReferences(const ObjectRemap& remap) {
    remap.Apply(follow);
    remap.Apply(lookAt);
}

// The weights add up to 1, so each axis stays within -1 to 1 and the amplitudes act as peak
// values. Callers pass axisBase 0 for position and 3 for rotation, which gives the six axes
// different hash inputs.
Vec3 VirtualCamera::NoiseChannel(int axisBase, float time) const {
    // Three octaves per axis; incommensurate multipliers keep the pattern from repeating soon.
    constexpr float kMultipliers[] = {1.0f, 2.13f, 4.37f};
    constexpr float kWeights[] = {0.6f, 0.3f, 0.1f};
    float out[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 3; ++k) {
            // Derived again on each call rather than stored; the same camera, axis and octave give
            // the same phase, so the wave is continuous between frames.
            const float phase =
                Hash01(static_cast<uint64_t>(instanceId()), static_cast<uint64_t>(axisBase + axis),
                       static_cast<uint64_t>(k)) *
                2.0f * MathF::PI;
            out[axis] +=
                kWeights[k] *
                std::sin(2.0f * MathF::PI * noise.frequency * kMultipliers[k] * time + phase);
        }
    }
    return {out[0], out[1], out[2]};
}

bool VirtualCamera::TargetTeleported() const {
    if (cutDistance <= 0.0f)
        return false;
    // Squared to spare a square root. With cutDistance 5 the limit is 25: a move of (3, 4, 0) is
    // exactly 25 and still damps.
    const float limit = cutDistance * cutDistance;
    const SceneObject* f = follow.get();
    // The identity check means that assigning a different target is not taken for a jump; the
    // camera damps over to it.
    if (f != nullptr && f == _followSeenOf && (f->position() - _followSeen).sqrMagnitude() > limit)
        return true;
    const SceneObject* l = lookAt.get();
    return l != nullptr && l == _lookAtSeenOf &&
           (l->position() - _lookAtSeen).sqrMagnitude() > limit;
}

void VirtualCamera::UpdateCamera(float deltaTime) {
    // A second brain in the same frame gets the pose already computed, so damping and noise
    // advance once, by the first caller's delta time.
    if (_updatedFrame == Time::frameCount())
        return;
    _updatedFrame = Time::frameCount();
    // Has to run before the seen positions are overwritten below. A camera that is due to snap
    // anyway does not count as a cut.
    if (_previousValid && TargetTeleported()) {
        _previousValid = false;
        ++_cuts;
    }
    _followSeenOf = follow.get();
    _lookAtSeenOf = lookAt.get();
    if (_followSeenOf != nullptr)
        _followSeen = _followSeenOf->position();
    if (_lookAtSeenOf != nullptr)
        _lookAtSeen = _lookAtSeenOf->position();
    SceneObject& self = sceneObject();
    Vec3 position = self.position();
    Quat rotation = self.rotation();

    if (SceneObject* target = follow.get()) {
        Quat binding = Quat::identity();
        if (body.binding == CameraBinding::TargetYaw) {
            // With the default offset (0, 0, -10), a target heading of 90 degrees puts the camera
            // 10 units towards -x; the target's pitch and roll have no effect.
            binding = Quat::Euler(0.0f, target->eulerAngles().y, 0.0f);
        } else if (body.binding == CameraBinding::Target) {
            binding = target->rotation();
        }
        const Vec3 desired = target->position() + binding * body.followOffset;
        if (!_previousValid) {
            position = desired;
        } else {
            // Damped per axis of the binding frame, so "y" is the target's up.
            Vec3 gap = Quat::Inverse(binding) * (desired - position);
            gap.x *= DampShare(body.xDamping, deltaTime);
            gap.y *= DampShare(body.yDamping, deltaTime);
            gap.z *= DampShare(body.zDamping, deltaTime);
            position += binding * gap;
        }
    }

    if (SceneObject* target = lookAt.get()) {
        const Vec3 point = target->position() + target->rotation() * aim.trackedObjectOffset;
        // Aims from the position just damped, not last frame's, so the rotation fits the place the
        // camera is about to take.
        const Vec3 direction = point - position;
        // Closer than about 0.0001 units there is no usable direction, so the rotation is kept.
        if (direction.sqrMagnitude() > 1e-8f) {
            const Vec3 want = direction.normalized();
            if (!_previousValid) {
                rotation = Quat::LookRotation(want);
            } else {
                // Heading and pitch are damped apart and roll is set to 0, which keeps the horizon
                // level. Yaw needs DeltaAngle because it wraps at 180: headings of 170 and -170
                // are 20 degrees apart, not 340. Pitch stays within -90 to 90, so a plain
                // difference will do.
                const Vec3 have = rotation * Vec3::forward();
                const float yaw = Yaw(have) + MathF::DeltaAngle(Yaw(have), Yaw(want)) *
                                                  DampShare(aim.horizontalDamping, deltaTime);
                const float pitch = Pitch(have) + (Pitch(want) - Pitch(have)) *
                                                      DampShare(aim.verticalDamping, deltaTime);
                rotation = Quat::Euler(pitch, yaw, 0.0f);
            }
        }
    }

    self.SetPositionAndRotation(position, rotation);
    // Set even without targets, so a target assigned later is approached with damping unless
    // InvalidatePreviousState() is called.
    _previousValid = true;

    // Summed step by step, so changing frequencyGain alters the speed from here on without making
    // the shake jump.
    _noiseTime += deltaTime * noise.frequencyGain;
    _pose.position = position;
    _pose.rotation = rotation;
    _pose.fieldOfView = fieldOfView;
    // Skips the 18 hashes and sines of the two noise calls when they could not change the pose.
    const bool shaking = noise.amplitudeGain != 0.0f && (noise.positionAmplitude != Vec3::zero() ||
                                                         noise.rotationAmplitude != Vec3::zero());
    if (shaking) {
        const Vec3 p = Vec3::Scale(NoiseChannel(0, _noiseTime), noise.positionAmplitude);
        const Vec3 r = Vec3::Scale(NoiseChannel(3, _noiseTime), noise.rotationAmplitude);
        // Both offsets are applied in the camera's own axes, based on the unshaken rotation.
        _pose.position = position + rotation * (p * noise.amplitudeGain);
        _pose.rotation = (rotation * Quat::Euler(r * noise.amplitudeGain)).normalized();
    }
}

// --- state map

void CameraStateMap::OnEnabled() {
    StateMaps().push_back(this);
}

void CameraStateMap::OnDisabled() {
    Unlist(StateMaps(), this);
}

void CameraStateMap::RemapReferences(const ObjectRemap& remap) {
    remap.Apply(animator);
    for (Entry& e : states)
        remap.Apply(e.camera);
}

VirtualCamera* CameraStateMap::SelectedCamera() const {
    const Animator* a = animator ? animator.get() : GetComponent<Animator>();
    if (a == nullptr)
        return nullptr;
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(layer);
    if (info.name == nullptr)
        return nullptr;
    for (const Entry& e : states) {
        if (Animator::StringToHash(e.state) != info.nameHash)
            continue;
        VirtualCamera* camera = e.camera.get();
        // The first entry for the state decides: if its camera is missing or disabled the result
        // is null, and later entries for the same state are not tried.
        return camera != nullptr && camera->isActiveAndEnabled() ? camera : nullptr;
    }
    return nullptr;
}

// --- blends

float CameraBlend::Weight(float t) const {
    // At t = 0.25 Linear gives 0.25, EaseIn 0.0625, EaseOut 0.4375 and EaseInOut 0.15625; all four
    // reach 1 at t = 1.
    t = MathF::Clamp01(t);
    switch (style) {
        case CameraBlendStyle::Cut:
            return 1.0f;
        case CameraBlendStyle::Linear:
            return t;
        case CameraBlendStyle::EaseIn:
            return t * t;
        case CameraBlendStyle::EaseOut:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case CameraBlendStyle::EaseInOut:
            return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

// --- brain

void CameraBrain::OnEnabled() {
    _live = nullptr;
    _from = nullptr;
    _blendTime = 0.0f;
    // Without an earlier output, the first live camera is shown at once instead of blended in.
    _hasOutput = false;
}

VirtualCamera* CameraBrain::ChooseLive() const {
    // The earliest enabled map that yields a camera wins, whatever the priorities; a map that
    // yields null passes the choice on.
    for (const CameraStateMap* map : StateMaps()) {
        if (VirtualCamera* selected = map->SelectedCamera())
            return selected;
    }
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : Cameras()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (best == nullptr || c->priority > best->priority ||
            (c->priority == best->priority && c->activationOrder() > best->activationOrder())) {
            best = c;
        }
    }
    return best;
}

CameraBlend CameraBrain::BlendBetween(const VirtualCamera* from, const VirtualCamera& to) const {
    auto matches = [](const std::string& pattern, const VirtualCamera* c) {
        return pattern == "*" || (c != nullptr && c->sceneObject().name() == pattern);
    };
    // The first match wins, so specific pairs must be listed before "*" ones. With no previous
    // camera, only "*" matches as the source.
    for (const CustomBlend& b : customBlends) {
        if (matches(b.from, from) && matches(b.to, &to))
            return b.blend;
    }
    return defaultBlend;
}

void CameraBrain::OnLateFrameStep() {
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Index by index: a camera may be enabled from a component hook while we walk.
    for (size_t i = 0; i < Cameras().size(); ++i)
        Cameras()[i]->UpdateCamera(dt);

    // Chosen after all updates, so pose() below is this frame's, and a camera that has just become
    // live is already tracking its targets.
    VirtualCamera* live = ChooseLive();
    VirtualCamera* previous = _live.get();
    bool started = false;
    if (live != nullptr && live != previous) {
        const CameraBlend blend = BlendBetween(previous, *live);
        if (!_hasOutput || blend.style == CameraBlendStyle::Cut || blend.time <= 0.0f) {
            _blendTime = 0.0f;
        } else {
            // From a camera that is still there; from the frozen picture when the old camera
            // is gone or a blend is interrupted.
            _from = isBlending() ? nullptr : previous;
            _fromPose = _output;
            _blendTime = blend.time;
            _blendElapsed = 0.0f;
            _blendStyle = blend.style;
            started = true;
        }
    }
    // With no live camera the transform and _output stay as they are, and the next camera blends
    // from that picture.
    _live = live;
    if (live == nullptr)
        return;

    CameraPose out = live->pose();
    if (isBlending()) {
        // The first frame of a blend stays at t = 0. A 2 s blend at 0.5 s per frame then runs
        // through 0.25, 0.5 and 0.75 and ends at 1.
        if (!started)
            _blendElapsed += dt;
        const float t = _blendElapsed / _blendTime;
        // Frame times summed in float fall a hair short of the blend time; that is the end.
        if (t >= 1.0f - 1e-4f) {
            _blendTime = 0.0f;
            _from = nullptr;
        } else {
            // Read again each frame, so the blend follows a moving outgoing camera; once it is
            // gone, the last pose read remains as the start.
            if (const VirtualCamera* from = _from.get())
                _fromPose = from->pose();
            const float w = CameraBlend{_blendStyle, _blendTime}.Weight(t);
            out.position = Vec3::LerpUnclamped(_fromPose.position, out.position, w);
            out.rotation = Quat::Slerp(_fromPose.rotation, out.rotation, w);
            out.fieldOfView = MathF::LerpUnclamped(_fromPose.fieldOfView, out.fieldOfView, w);
        }
    }
    _output = out;
    _hasOutput = true;
    sceneObject().SetPositionAndRotation(out.position, out.rotation);
}
