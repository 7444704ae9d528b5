#pragma once
// Tweens: a value, or an object's position, rotation or scale, animated to a target over a
// duration with an ease; jumps, punches, sequences and delayed calls.
//
//     _jumpTween = Tween::JumpLocal(sceneObject(), target, 5.0f, 1, 0.4f)
//                      .SetEase(ease)
//                      .OnComplete([this] { Landed(); });
//     if (_jumpTween.IsActive()) _jumpTween.Kill();
//
// Timing: tweens advance once per frame in the engine's tween phase (after routines, before late
// frame steps), on game time, or on real time after SetUnscaledTime(). A tween's clock starts in
// the frame it is created: on that frame it takes its start value and shows progress 0, and it
// ends once `delay + duration x loops` seconds have passed. The start value is read when the tween
// first runs (after its delay), not when it is created. The last update shows the exact end value,
// then OnUpdate and OnComplete run, then the tween is gone (unless SetAutoKill(false)).
//
// Handles: Tween and Sequence are small values (slot index and generation). A handle to a tween
// that finished or was killed is inert: IsActive() is false and every call does nothing.
//
// Targets: tweens of a SceneObject hold a weak reference to it; once the object is destroyed the
// tween stops at its next update without calling back. Other tweens can be tied to an object with
// SetTarget() for the same safety and for KillAll(target). A tween whose callbacks use a component
// should name that component (or its object) as target.
//
// Storage: slots for tweens and sequences are allocated up front (SetCapacity); callbacks live in
// fixed inline buffers (64 bytes of captures). Starting and finishing tweens allocates nothing
// while the capacity lasts; past it the pool grows and logs a warning.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/AnimationCurve.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/InlineFunction.h"

class Engine;
class SceneObject;

// Adds the TweenService to the engine; call once after creating the engine.
void InstallTweens(Engine& engine);

enum class LoopType {
    Restart,  // every cycle plays from the start
    Yoyo,     // every other cycle plays backwards
};

TL_ENUM_NAMES(LoopType, {LoopType::Restart, "Restart"}, {LoopType::Yoyo, "Yoyo"});

// Up to four floats: the common form of float, Vec2, Vec3 and Color tween values.
struct TweenValue {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

template <class T>
struct TweenValueTraits;
template <>
struct TweenValueTraits<float> {
    static constexpr int kCount = 1;
    static TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
    static float Unpack(const TweenValue& t) { return t.v[0]; }
};
template <>
struct TweenValueTraits<Vec2> {
    static constexpr int kCount = 2;
    static TweenValue Pack(Vec2 p) { return {{p.x, p.y, 0, 0}}; }
    static Vec2 Unpack(const TweenValue& t) { return {t.v[0], t.v[1]}; }
};
template <>
struct TweenValueTraits<Vec3> {
    static constexpr int kCount = 3;
    static TweenValue Pack(Vec3 p) { return {{p.x, p.y, p.z, 0}}; }
    static Vec3 Unpack(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2]}; }
};
template <>
struct TweenValueTraits<Color> {
    static constexpr int kCount = 4;
    static TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
    static Color Unpack(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2], t.v[3]}; }
};

using TweenCallback = InlineFunction<void(), 64>;
using TweenGetter = InlineFunction<TweenValue(), 64>;
using TweenSetter = InlineFunction<void(const TweenValue&), 64>;

class Tween {
public:
    Tween() = default;

    // --- values through a getter and a setter (UI positions, colours, camera offsets, speeds).
    // T is float, Vec2, Vec3 or Color, the getter's type. The getter is read once, at the start.
    template <class Get, class Set>
    static Tween To(Get getter, Set setter, std::decay_t<std::invoke_result_t<Get&>> end,
                    float duration);
    // Only the alpha of a colour; the other channels are read back on every update.
    template <class Get, class Set>
    static Tween Fade(Get getter, Set setter, float alpha, float duration);
    // A free value from `from` to `to`, handed to `onValue` on every update.
    template <class T, class Fn>
    static Tween Value(T from, std::type_identity_t<T> to, float duration, Fn onValue);

    // --- scene objects (world or local position, rotation by the shortest way, local scale)
    static Tween Move(SceneObject& object, Vec3 end, float duration);
    static Tween MoveLocal(SceneObject& object, Vec3 end, float duration);
    static Tween Rotate(SceneObject& object, Vec3 endEulerDegrees, float duration);
    static Tween Rotate(SceneObject& object, Quat end, float duration);
    static Tween RotateLocal(SceneObject& object, Vec3 endEulerDegrees, float duration);
    static Tween RotateLocal(SceneObject& object, Quat end, float duration);
    static Tween Scale(SceneObject& object, Vec3 end, float duration);
    static Tween Scale(SceneObject& object, float end, float duration);
    // Jumps: straight to `end` while hopping `jumps` times, each arc `power` high (world up, or
    // the parent's up for local jumps). The ease applies to the whole jump.
    static Tween Jump(SceneObject& object, Vec3 end, float power, int jumps, float duration);
    static Tween JumpLocal(SceneObject& object, Vec3 end, float power, int jumps, float duration);
    // Punches: a shake away from the current value by up to `strength` and back, `vibrato`
    // oscillations decaying to rest; `elasticity` (0..1) is how far each swing goes back past
    // rest. Position and rotation (Euler degrees) are local. Linear unless an ease is set.
    static Tween PunchPosition(SceneObject& object, Vec3 strength, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    static Tween PunchRotation(SceneObject& object, Vec3 strength, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    static Tween PunchScale(SceneObject& object, Vec3 strength, float duration, int vibrato = 10,
                            float elasticity = 1.0f);

    // --- delayed calls, in game time or real time
    static Tween DelayedCall(float delay, TweenCallback callback, bool unscaledTime = false);

    // --- state
    bool IsActive() const;
    bool IsPlaying() const;
    // Inside a sequence; such a tween is driven by its sequence and ignores control calls.
    bool IsNested() const;
    // Reached its end (only visible with SetAutoKill(false); otherwise the tween is gone).
    bool IsComplete() const;
    float Duration(bool includeLoops = true) const;
    // Seconds played, not counting the delay.
    float Elapsed() const;

    // --- control
    // Stops the tween where it is, without callbacks; with `complete`, Complete() first.
    void Kill(bool complete = false);
    // Jumps to the end and calls OnUpdate and OnComplete. With infinite loops, the end of the
    // current cycle.
    void Complete();
    void Pause();
    void Play();
    // Back to the start (showing the start value) and playing; for tweens kept with SetAutoKill.
    void Restart();

    // --- settings, before the tween first runs (chainable)
    Tween& SetEase(Ease ease);
    // The curve is read over its key range: progress 0 is its first key, 1 its last.
    Tween& SetEase(const AnimationCurve& curve);
    // `loops` cycles in all; -1 repeats forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // The end value is added to the start value (rotations add Euler angles).
    Tween& SetRelative(bool relative = true);
    // Real time: not slowed or stopped by the time scale.
    Tween& SetUnscaledTime(bool unscaled = true);
    // False keeps the finished tween (paused at its end) until killed, so it can be restarted.
    Tween& SetAutoKill(bool autoKill);
    Tween& SetTarget(const Object& target);
    Tween& OnComplete(TweenCallback callback);
    Tween& OnUpdate(TweenCallback callback);

    // --- engine-wide
    // Slots allocated up front; a smaller number than the current one keeps the current one.
    static void SetCapacity(int tweens, int sequences);
    // The ease a new tween gets when none is set. Starts as OutQuad.
    static void SetDefaultEase(Ease ease);
    static Ease defaultEase();
    // Kills (or completes, then kills) every tween and sequence tied to `target`; returns how many.
    static int KillAll(const Object& target, bool complete = false);
    static int CompleteAll(const Object& target);
    static int KillAll(bool complete = false);

    bool operator==(const Tween& o) const { return _id == o._id && _generation == o._generation; }

protected:
    friend class TweenService;
    Tween(uint32_t id, uint32_t generation) : _id(id), _generation(generation) {}

    uint32_t _id = 0;  // 0: none; the top bit marks a sequence
    uint32_t _generation = 0;

private:
    static Tween StartAccessor(int count, TweenGetter getter, TweenSetter setter, TweenValue end,
                               float duration);
    static Tween StartValue(int count, TweenValue from, TweenValue to, TweenSetter setter,
                            float duration);
};

// Tweens, intervals and callbacks on one timeline, played and eased as one tween. Build it before
// it first runs (in the frame it is created); tweens put into it must not have run yet.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence Create();

    // --- building
    // After everything so far.
    Sequence& Append(Tween tween);
    // At the start of the last appended or inserted item.
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float atSeconds, TweenCallback callback);

    // --- settings (as on Tween; a sequence starts with a linear ease)
    Sequence& SetEase(Ease ease) { return Chain(Tween::SetEase(ease)); }
    Sequence& SetEase(const AnimationCurve& curve) { return Chain(Tween::SetEase(curve)); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Chain(Tween::SetLoops(loops, type));
    }
    Sequence& SetDelay(float seconds) { return Chain(Tween::SetDelay(seconds)); }
    Sequence& SetUnscaledTime(bool unscaled = true) {
        return Chain(Tween::SetUnscaledTime(unscaled));
    }
    Sequence& SetAutoKill(bool autoKill) { return Chain(Tween::SetAutoKill(autoKill)); }
    Sequence& SetTarget(const Object& target) { return Chain(Tween::SetTarget(target)); }
    Sequence& OnComplete(TweenCallback callback) {
        return Chain(Tween::OnComplete(std::move(callback)));
    }
    Sequence& OnUpdate(TweenCallback callback) {
        return Chain(Tween::OnUpdate(std::move(callback)));
    }

private:
    friend class TweenService;
    Sequence(uint32_t id, uint32_t generation) : Tween(id, generation) {}
    Sequence& Chain(Tween&) { return *this; }
};

// ---------------------------------------------------------------------------------------------
// Template definitions.

template <class Get, class Set>
Tween Tween::To(Get getter, Set setter, std::decay_t<std::invoke_result_t<Get&>> end,
                float duration) {
    using T = std::decay_t<std::invoke_result_t<Get&>>;
    using Traits = TweenValueTraits<T>;
    return StartAccessor(
        Traits::kCount,
        TweenGetter([g = std::move(getter)]() mutable { return Traits::Pack(g()); }),
        TweenSetter([s = std::move(setter)](const TweenValue& v) mutable { s(Traits::Unpack(v)); }),
        Traits::Pack(end), duration);
}

template <class Get, class Set>
Tween Tween::Fade(Get getter, Set setter, float alpha, float duration) {
    return StartAccessor(
        1, TweenGetter([g = getter]() mutable {
            return TweenValue{{Color(g()).a, 0, 0, 0}};
        }),
        TweenSetter([g = std::move(getter), s = std::move(setter)](const TweenValue& v) mutable {
            Color c = g();
            c.a = v.v[0];
            s(c);
        }),
        TweenValue{{alpha, 0, 0, 0}}, duration);
}

template <class T, class Fn>
Tween Tween::Value(T from, std::type_identity_t<T> to, float duration, Fn onValue) {
    using Traits = TweenValueTraits<T>;
    return StartValue(Traits::kCount, Traits::Pack(from), Traits::Pack(to),
                      TweenSetter([f = std::move(onValue)](const TweenValue& v) mutable {
                          f(Traits::Unpack(v));
                      }),
                      duration);
}
