/*
 * Builds a tween from the designer's fields and drives it through one stored handle. Play and
 * Restart act on that handle while it is active and otherwise go to Start, which builds a new
 * tween; the other controls just pass on to it. Auto-kill is turned off, so reaching the end does
 * not release the tween and Restart can still use it.
 */
#include "platform/tween/TweenAnimation.h"

void TweenAnimation::OnFirstRun() {
    // Game code may have called Play before the first run; the check keeps a second tween from
    // starting beside that one.
    if (autoPlay && !_tween.handle.IsActive())
        Start();
}

void TweenAnimation::OnDestroyed() {
    _tween.handle.Kill();
}

void TweenAnimation::Play() {
    if (_tween.handle.IsActive()) {
        _tween.handle.Play();
    } else {
        Start();
    }
}

void TweenAnimation::Pause() {
    _tween.handle.Pause();
}

void TweenAnimation::Restart() {
    if (_tween.handle.IsActive()) {
        _tween.handle.Restart();
    } else {
        Start();
    }
}

void TweenAnimation::Complete() {
    _tween.handle.Complete();
}

void TweenAnimation::Kill() {
    _tween.handle.Kill();
}

void TweenAnimation::Start() {
    SceneObject& o = sceneObject();
    Tween t;
    switch (kind) {
        case Kind::Move:
            t = Tween::Move(o, endValue, duration);
            break;
        case Kind::MoveLocal:
            t = Tween::MoveLocal(o, endValue, duration);
            break;
        case Kind::RotateLocal:
            t = Tween::RotateLocal(o, endValue, duration);
            break;
        case Kind::Scale:
            t = Tween::Scale(o, endValue, duration);
            break;
        case Kind::PunchPosition:
            t = Tween::PunchPosition(o, endValue, duration, vibrato, elasticity);
            break;
        case Kind::PunchRotation:
            t = Tween::PunchRotation(o, endValue, duration, vibrato, elasticity);
            break;
        case Kind::PunchScale:
            t = Tween::PunchScale(o, endValue, duration, vibrato, elasticity);
            break;
    }
    if (easeCurve.empty()) {
        t.SetEase(ease);
    } else {
        t.SetEase(easeCurve);
    }
    t.SetLoops(loops, loopType)
        .SetDelay(delay)
        .SetRelative(relative)
        .SetUnscaledTime(unscaledTime)
        .SetAutoKill(false)  // kept, so it can be restarted
        .SetTarget(*this);
    _tween.handle = t;
}
