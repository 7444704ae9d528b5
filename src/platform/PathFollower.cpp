#include "platform/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/Time.h"

namespace {
double Clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}
}  // namespace

void PathFollower::SetSpline(SplinePath* path) {
    spline = path;
    _percent = path ? path->Evaluate(_percent).percent : Clamp01(_percent);
    ApplyMotion();
}

void PathFollower::SetPercent(double percent) {
    _placed = true;
    SplinePath* path = spline.get();
    _percent = path ? path->Evaluate(percent).percent : Clamp01(percent);
    ApplyMotion();
}

void PathFollower::Move(float distance) {
    SplinePath* path = spline.get();
    if (path == nullptr || distance == 0.0f || !std::isfinite(distance))
        return;
    const double length = path->CalculateLength();
    if (length <= 0.0)
        return;
    // Only PingPong turns round; a follower switched to another mode runs as its speed says.
    if (wrapMode != PathWrapMode::PingPong)
        _direction = 1.0f;
    double p = _percent;
    double delta = static_cast<double>(distance) * _direction / length;
    // Each pass runs to the target or to an end; Loop and PingPong go round and carry on. A move
    // longer than the whole path goes round a few times at most.
    for (int pass = 0; pass < 8 && delta != 0.0; ++pass) {
        const double target = p + delta;
        if (target > 0.0 && target < 1.0) {
            path->FireTriggersBetween(p, target, *this);
            p = target;
            break;
        }
        const bool forward = delta > 0.0;
        const double edge = forward ? 1.0 : 0.0;
        // Standing at the end already (a clamped follower pushing on) is no new arrival.
        const bool arrived = p != edge;
        path->FireTriggersBetween(p, edge, *this);
        delta = target - edge;
        p = edge;
        _percent = p;
        if (arrived)
            Reached(forward);
        switch (wrapMode) {
            case PathWrapMode::Clamp:
                delta = 0.0;
                break;
            case PathWrapMode::Loop:
                if (delta != 0.0) {
                    p = forward ? 0.0 : 1.0;
                    // A trigger sitting exactly on the far end is crossed too.
                    path->FireTriggersBetween(forward ? -1.0 : 2.0, p, *this);
                }
                break;
            case PathWrapMode::PingPong:
                _direction = -_direction;
                delta = -delta;
                break;
        }
    }
    _percent = p;
    ApplyMotion();
}

void PathFollower::Reached(bool end) {
    // Copy: the callback may replace itself.
    const auto callback = end ? onEndReached : onBeginningReached;
    if (callback)
        callback(*this);
}

void PathFollower::ApplyMotion() {
    SplinePath* path = spline.get();
    if (path == nullptr)
        return;
    path->Evaluate(_percent, _result);
    if (!applyPosition && !applyRotation)
        return;
    SceneObject& object = sceneObject();
    const Vec3 position = _result.position + _result.right() * motionOffset.x +
                          _result.up * motionOffset.y + _result.forward * motionOffset.z;
    const Quat rotation = _result.rotation * Quat::Euler(rotationOffset);
    if (applyPosition && applyRotation) {
        object.SetPositionAndRotation(position, rotation);
    } else if (applyPosition) {
        object.SetPosition(position);
    } else {
        object.SetRotation(rotation);
    }
}

void PathFollower::OnCreated() {
    if (!_placed) {
        SplinePath* path = spline.get();
        _percent = path ? path->Evaluate(startPercent).percent : Clamp01(startPercent);
    }
}

void PathFollower::OnFirstRun() {
    ApplyMotion();
}

void PathFollower::OnFrameStep() {
    if (follow)
        Move(followSpeed * Time::deltaTime());
}
