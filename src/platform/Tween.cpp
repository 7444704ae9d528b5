// Tween and Sequence handles: each call finds the slot through the engine's TweenService.
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/tween/TweenService.h"

namespace {
// Turns the calls on Tween and Sequence handles into work on slots owned by the engine's
// TweenService. Starting functions create a slot, fill in its end value and kind-specific fields,
// and return only the handle; later calls look the slot up again from that handle. When the
// service or the slot is not found, queries return neutral values and the other calls change
// nothing, so chained calls still work. Most settings go through a lookup that can refuse them,
// while auto-kill, target and callbacks need only a live playback.
TweenService* ServiceOrNull() {
    return Engine::HasCurrent() ? Engine::Current().GetService<TweenService>() : nullptr;
}

// Returns the new slot for the caller to fill in, or null with the handle left empty when there is
// no service. Callers use the pointer at once and keep only the handle.
TweenSlot* NewTween(TweenKind kind, SceneObject* object, float duration, Tween& handle) {
    TweenService* service = TweenService::Current();
    if (service == nullptr)
        return nullptr;
    handle = service->CreateTween(kind, object, duration);
    return service->FindTween(handle);
}

Tween ObjectTween(TweenKind kind, SceneObject& object, TweenValue to, float duration) {
    Tween handle;
    if (TweenSlot* t = NewTween(kind, &object, duration, handle))
        t->to = to;
    return handle;
}

TweenValue Pack3(Vec3 v) {
    return {{v.x, v.y, v.z, 0.0f}};
}
}  // namespace

// --- starting

Tween Tween::StartAccessor(int count, TweenGetter getter, TweenSetter setter, TweenValue end,
                           float duration) {
    Tween handle;
    // No start value is stored here: fromGiven stays untouched, and the getter supplies the start
    // when the tween first runs.
    if (TweenSlot* t = NewTween(TweenKind::Accessor, nullptr, duration, handle)) {
        t->valueCount = count;
        t->getter = std::move(getter);
        t->setter = std::move(setter);
        t->to = end;
    }
    return handle;
}

Tween Tween::StartValue(int count, TweenValue from, TweenValue to, TweenSetter setter,
                        float duration) {
    Tween handle;
    if (TweenSlot* t = NewTween(TweenKind::Accessor, nullptr, duration, handle)) {
        t->valueCount = count;
        // Marks the start value as already known, which matters because this tween has no getter
        // to read it from.
        t->fromGiven = true;
        t->from = from;
        t->to = to;
        t->setter = std::move(setter);
    }
    return handle;
}

Tween Tween::Move(SceneObject& object, Vec3 end, float duration) {
    return ObjectTween(TweenKind::Position, object, Pack3(end), duration);
}
Tween Tween::MoveLocal(SceneObject& object, Vec3 end, float duration) {
    return ObjectTween(TweenKind::LocalPosition, object, Pack3(end), duration);
}
Tween Tween::Rotate(SceneObject& object, Vec3 endEulerDegrees, float duration) {
    return ObjectTween(TweenKind::Rotation, object, Pack3(endEulerDegrees), duration);
}
Tween Tween::RotateLocal(SceneObject& object, Vec3 endEulerDegrees, float duration) {
    return ObjectTween(TweenKind::LocalRotation, object, Pack3(endEulerDegrees), duration);
}
Tween Tween::Rotate(SceneObject& object, Quat end, float duration) {
    Tween handle =
        ObjectTween(TweenKind::Rotation, object, {{end.x, end.y, end.z, end.w}}, duration);
    // ObjectTween hands back only a handle, so the slot is looked up again to set the flag.
    // quatEnd tells the four packed numbers (x, y, z, w) from the Euler degrees that the Vec3
    // overload stores in the same field.
    if (TweenService* service = ServiceOrNull()) {
        if (TweenSlot* t = service->FindTween(handle))
            t->quatEnd = true;
    }
    return handle;
}
Tween Tween::RotateLocal(SceneObject& object, Quat end, float duration) {
    Tween handle =
        ObjectTween(TweenKind::LocalRotation, object, {{end.x, end.y, end.z, end.w}}, duration);
    if (TweenService* service = ServiceOrNull()) {
        if (TweenSlot* t = service->FindTween(handle))
            t->quatEnd = true;
    }
    return handle;
}
Tween Tween::Scale(SceneObject& object, Vec3 end, float duration) {
    return ObjectTween(TweenKind::LocalScale, object, Pack3(end), duration);
}
Tween Tween::Scale(SceneObject& object, float end, float duration) {
    return Scale(object, Vec3(end, end, end), duration);
}

namespace {
Tween JumpTween(TweenKind kind, SceneObject& object, Vec3 end, float power, int jumps,
                float duration) {
    Tween handle;
    if (TweenSlot* t = NewTween(kind, &object, duration, handle)) {
        t->to = Pack3(end);
        t->power = power;
        // At least one hop, so a count of 0 or below still gives a jump.
        t->count = std::max(1, jumps);
    }
    return handle;
}
Tween PunchTween(TweenKind kind, SceneObject& object, Vec3 strength, float duration, int vibrato,
                 float elasticity) {
    Tween handle;
    if (TweenSlot* t = NewTween(kind, &object, duration, handle)) {
        // For punches the end field holds the swing's strength, an offset from the current value
        // and not a value to arrive at.
        t->to = Pack3(strength);
        t->count = std::max(1, vibrato);
        // The power field, an arc height for jumps, carries the elasticity here, limited to 0..1:
        // 1.5 becomes 1.
        t->power = std::clamp(elasticity, 0.0f, 1.0f);
    }
    return handle;
}
}  // namespace

Tween Tween::Jump(SceneObject& object, Vec3 end, float power, int jumps, float duration) {
    return JumpTween(TweenKind::Jump, object, end, power, jumps, duration);
}
Tween Tween::JumpLocal(SceneObject& object, Vec3 end, float power, int jumps, float duration) {
    return JumpTween(TweenKind::LocalJump, object, end, power, jumps, duration);
}
Tween Tween::PunchPosition(SceneObject& object, Vec3 strength, float duration, int vibrato,
                           float elasticity) {
    return PunchTween(TweenKind::PunchPosition, object, strength, duration, vibrato, elasticity);
}
Tween Tween::PunchRotation(SceneObject& object, Vec3 strength, float duration, int vibrato,
                           float elasticity) {
    return PunchTween(TweenKind::PunchRotation, object, strength, duration, vibrato, elasticity);
}
Tween Tween::PunchScale(SceneObject& object, Vec3 strength, float duration, int vibrato,
                        float elasticity) {
    return PunchTween(TweenKind::PunchScale, object, strength, duration, vibrato, elasticity);
}

// The wait is the tween's duration, not its delay setting, so Elapsed() counts up during it and
// Duration() reports it. The callback sits in the ordinary onComplete field: calling OnComplete()
// on the returned handle replaces it, and Kill() without completing drops it.
Tween Tween::DelayedCall(float delay, TweenCallback callback, bool unscaledTime) {
    Tween handle;
    if (TweenSlot* t = NewTween(TweenKind::DelayedCall, nullptr, delay, handle)) {
        t->onComplete = std::move(callback);
        t->unscaled = unscaledTime;
        t->ease = Ease::Linear;
    }
    return handle;
}

// --- state

bool Tween::IsActive() const {
    TweenService* service = ServiceOrNull();
    return service != nullptr && service->FindPlayback(*this) != nullptr;
}

bool Tween::IsPlaying() const {
    TweenService* service = ServiceOrNull();
    const TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr;
    // A finished tween kept alive by SetAutoKill(false) still has a playback, so the completed
    // flag is checked as well as the playing one.
    return p != nullptr && p->playing && !p->completed;
}

bool Tween::IsNested() const {
    TweenService* service = ServiceOrNull();
    const TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr;
    return p != nullptr && p->state == TweenSlotState::Nested;
}

bool Tween::IsComplete() const {
    TweenService* service = ServiceOrNull();
    const TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr;
    return p != nullptr && p->completed;
}

// The delay is not part of the result, and an inactive handle gives 0. A 2 second tween with 3
// loops gives 6, or 2 without loops; a negative loop count gives infinity, so callers must not
// assume a finite number.
float Tween::Duration(bool includeLoops) const {
    TweenService* service = ServiceOrNull();
    const TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr;
    if (p == nullptr)
        return 0.0f;
    if (!includeLoops)
        return p->duration;
    return p->loops < 0 ? HUGE_VALF : p->duration * static_cast<float>(p->loops);
}

float Tween::Elapsed() const {
    TweenService* service = ServiceOrNull();
    const TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr;
    if (p == nullptr)
        return 0.0f;
    // The stored time includes the delay. With a delay of 0.5, a stored 2.0 gives 1.5, while a
    // stored 0.2 is still within the delay and gives 0 instead of a negative time.
    return static_cast<float>(std::max(0.0, p->elapsed - p->delay));
}

// --- control

void Tween::Kill(bool complete) {
    if (TweenService* service = ServiceOrNull())
        service->Kill(*this, complete);
}

void Tween::Complete() {
    if (TweenService* service = ServiceOrNull())
        service->Complete(*this);
}

void Tween::Pause() {
    TweenService* service = ServiceOrNull();
    // Only the flag changes; the elapsed time stays, so Play() continues from the same point.
    if (TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr)
        p->playing = false;
}

void Tween::Play() {
    TweenService* service = ServiceOrNull();
    TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr;
    // A completed tween is left alone, since it has nothing more to play; Restart() is the way to
    // run it again.
    if (p != nullptr && !p->completed)
        p->playing = true;
}

void Tween::Restart() {
    if (TweenService* service = ServiceOrNull())
        service->Restart(*this);
}

// --- settings

namespace {
// Common gate for settings that must be made before the tween first runs. A null result means the
// setting is skipped; `what` names the setting for the service.
TweenPlayback* Settable(const Tween& handle, const char* what) {
    TweenService* service = ServiceOrNull();
    return service ? service->FindForSettings(handle, what) : nullptr;
}
}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (TweenPlayback* p = Settable(*this, "ease")) {
        p->ease = ease;
        // Ease and curve exclude each other and the last call wins, so the flag is cleared and an
        // earlier curve is dropped.
        p->easeIsCurve = false;
        p->curve = AnimationCurve();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (TweenPlayback* p = Settable(*this, "ease")) {
        // An empty curve is reported but still stored, and easeIsCurve is set all the same, so an
        // ease chosen earlier does not come back.
        if (curve.empty())
            Log::Warning("Tween ease curve has no keys; the tween runs linear");
        p->curve = curve;
        p->easeIsCurve = true;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenPlayback* p = Settable(*this, "loops")) {
        // Normalizes the count to -1 or at least 1: -5 becomes -1 and 0 becomes 1. Duration()
        // relies on this, treating negative as endless and multiplying by the rest.
        p->loops = loops < 0 ? -1 : std::max(1, loops);
        p->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenPlayback* p = Settable(*this, "delay"))
        p->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (TweenPlayback* p = Settable(*this, "relative"))
        p->relative = relative;
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (TweenPlayback* p = Settable(*this, "time mode"))
        p->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    TweenService* service = ServiceOrNull();
    // Looked up without the settings gate, so a tween that is already running can still be kept or
    // released.
    if (TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr)
        p->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    TweenService* service = ServiceOrNull();
    if (TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr) {
        p->target = &target;
        // Recorded apart from the reference itself, so a tween whose target is gone can be told
        // from one that was never given a target.
        p->hasTarget = true;
    }
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    TweenService* service = ServiceOrNull();
    if (TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr) {
        // There is one callback per tween: a second call replaces the first, including the
        // callback given to DelayedCall().
        p->onComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
    TweenService* service = ServiceOrNull();
    if (TweenPlayback* p = service ? service->FindPlayback(*this) : nullptr) {
        p->onUpdate = std::move(callback);
    }
    return *this;
}

// --- engine-wide

void Tween::SetCapacity(int tweens, int sequences) {
    if (TweenService* service = TweenService::Current())
        service->SetCapacity(tweens, sequences);
}

void Tween::SetDefaultEase(Ease ease) {
    if (TweenService* service = TweenService::Current())
        service->SetDefaultEase(ease);
}

Ease Tween::defaultEase() {
    TweenService* service = ServiceOrNull();
    // Without a service this gives OutQuad, the same ease a service starts with.
    return service ? service->defaultEase() : Ease::OutQuad;
}

int Tween::KillAll(const Object& target, bool complete) {
    TweenService* service = ServiceOrNull();
    return service ? service->KillAll(&target, complete) : 0;
}

int Tween::CompleteAll(const Object& target) {
    // Completing everything on a target also kills it, even tweens set to stay after their end;
    // the result is the number killed.
    return KillAll(target, true);
}

int Tween::KillAll(bool complete) {
    TweenService* service = ServiceOrNull();
    // A null target selects every tween and sequence, whether or not it is tied to an object.
    return service ? service->KillAll(nullptr, complete) : 0;
}

// --- sequences

Sequence Sequence::Create() {
    TweenService* service = TweenService::Current();
    // Without a service the result is an empty handle, on which the building calls below have no
    // effect.
    return service ? service->CreateSequence() : Sequence();
}

Sequence& Sequence::Append(Tween tween) {
    if (TweenService* service = ServiceOrNull())
        service->AddToSequence(*this, tween, -1.0f, false);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (TweenService* service = ServiceOrNull())
        service->AddToSequence(*this, tween, 0.0f, true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (TweenService* service = ServiceOrNull()) {
        // Clamping keeps a negative time from being taken for the append marker: -1 inserts at the
        // start, not at the end.
        service->AddToSequence(*this, tween, std::max(0.0f, atSeconds), false);
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenService* service = ServiceOrNull())
        service->AddInterval(*this, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (TweenService* service = ServiceOrNull()) {
        service->AddCallback(*this, std::move(callback), -1.0f);
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    if (TweenService* service = ServiceOrNull()) {
        // The same clamp as in Insert(): a time of -0.5 puts the callback at 0.
        service->AddCallback(*this, std::move(callback), std::max(0.0f, atSeconds));
    }
    return *this;
}
