#pragma once
// A tween authored on a scene object: the designer picks what it animates, the end value, timing,
// ease and loops; it plays when the object is first run (autoPlay) or when game code calls Play,
// and can be paused and restarted from its beginning (a replay when a panel is shown again).

#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class TweenAnimation : public Component {
    TL_COMPONENT(TweenAnimation)

    enum class Kind {
        Move,
        MoveLocal,
        RotateLocal,
        Scale,
        PunchPosition,
        PunchRotation,
        PunchScale
    };

    // --- designer fields
    Kind kind = Kind::Scale;
    // End value (Euler degrees for rotations), or the strength of a punch.
    Vec3 endValue = Vec3::one();
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    // Used instead of `ease` when it has keys.
    AnimationCurve easeCurve;
    // Cycles in all; -1 forever.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool unscaledTime = false;
    bool autoPlay = true;
    int vibrato = 10;
    float elasticity = 1.0f;

    // --- control
    // Starts the tween the first time, resumes it after Pause.
    void Play();
    void Pause();
    // From the beginning: back to the values it started from, then playing.
    void Restart();
    void Complete();
    void Kill();

    TL_FIELDS(TweenAnimation, t) {
        t.Field("kind", &TweenAnimation::kind);
        t.Field("endValue", &TweenAnimation::endValue).Position();
        t.Field("duration", &TweenAnimation::duration).Min(0).Duration();
        t.Field("delay", &TweenAnimation::delay).Min(0).Duration();
        t.Field("ease", &TweenAnimation::ease);
        t.Field("easeCurve", &TweenAnimation::easeCurve);
        t.Field("loops", &TweenAnimation::loops).Min(-1);
        t.Field("loopType", &TweenAnimation::loopType);
        t.Field("relative", &TweenAnimation::relative);
        t.Field("unscaledTime", &TweenAnimation::unscaledTime);
        t.Field("autoPlay", &TweenAnimation::autoPlay);
        t.Field("vibrato", &TweenAnimation::vibrato).Min(1);
        t.Field("elasticity", &TweenAnimation::elasticity).Range(0, 1);
    }
    // A tween of no cycles never runs: loops is -1 (forever) or at least 1.
    void CheckContent(FieldContext& context) const;
    bool IsPlaying() const { return _tween.handle.IsPlaying(); }
    Tween tween() const { return _tween.handle; }

protected:
    void OnFirstRun() override;
    void OnDestroyed() override;

private:
    // A copy of the component starts without a tween of its own.
    struct OwnHandle {
        Tween handle;
        OwnHandle() = default;
        OwnHandle(const OwnHandle&) {}
        OwnHandle& operator=(const OwnHandle&) { return *this; }
    };
    void Start();

    OwnHandle _tween;
};

TL_ENUM_NAMES(TweenAnimation::Kind, {TweenAnimation::Kind::Move, "Move"},
              {TweenAnimation::Kind::MoveLocal, "MoveLocal"},
              {TweenAnimation::Kind::RotateLocal, "RotateLocal"},
              {TweenAnimation::Kind::Scale, "Scale"},
              {TweenAnimation::Kind::PunchPosition, "PunchPosition"},
              {TweenAnimation::Kind::PunchRotation, "PunchRotation"},
              {TweenAnimation::Kind::PunchScale, "PunchScale"});
