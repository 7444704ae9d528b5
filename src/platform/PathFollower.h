#pragma once
// Moves its scene object along a SplinePath (the update-method pattern): the object stands at the
// follower's percent on its path, facing along the curve, with optional offsets.
//
// Two ways to move it:
//   - following on: every frame step advances the percent by followSpeed (world units per second
//     of game time, negative goes back), fires the path triggers it crosses and applies the end
//     behaviour;
//   - SetPercent: places it at once, firing no triggers (for code that runs its own motion, like a
//     cart's speed model). The pose is applied at once.
// Move(distance) moves by a distance the way following does, triggers included.
//
// Ends: Clamp stops there (following stays on), Loop wraps to the other end, PingPong turns round.
// onEndReached / onBeginningReached run when the follower arrives at an end by moving (not when
// placed there, and not again while a clamped follower keeps pushing against it).

#include <functional>

#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/SplinePath.h"

enum class PathWrapMode { Clamp, Loop, PingPong };

class PathFollower : public Component {
    TL_COMPONENT(PathFollower)

    // --- designer fields
    // The path followed; change it with SetSpline at run time so the pose follows at once.
    Ref<SplinePath> spline;
    // Where the follower stands when created, unless SetPercent placed it before.
    double startPercent = 0.0;
    // Moves by itself every frame step when on.
    bool follow = false;
    // World units per second; negative runs towards the start.
    float followSpeed = 1.0f;
    PathWrapMode wrapMode = PathWrapMode::Clamp;
    // Which parts of the pose the follower sets.
    bool applyPosition = true;
    bool applyRotation = true;
    // In the sample's frame: x along its right, y along its up, z along its forward.
    Vec3 motionOffset;
    // Turned on top of the sample's rotation, in degrees.
    Vec3 rotationOffset;

    // --- callbacks
    std::function<void(PathFollower&)> onEndReached;
    std::function<void(PathFollower&)> onBeginningReached;

    // --- path
    // Puts the follower on another path, keeping its percent, and applies the pose.
    void SetSpline(SplinePath* path);

    // --- position on the path
    double percent() const { return _percent; }
    // Places the follower without firing path triggers; clamped to 0..1 (wrapped on a closed
    // path).
    void SetPercent(double percent);
    // Moves `distance` world units along the path (negative goes back), firing the triggers it
    // crosses and applying the end behaviour.
    void Move(float distance);
    // The sample the pose was last taken from.
    const PathSample& result() const { return _result; }
    // Standing at an end.
    bool endReached() const { return _percent >= 1.0; }
    bool beginningReached() const { return _percent <= 0.0; }
    // Sets the object's pose from the current sample (done by SetPercent, SetSpline and Move).
    void ApplyMotion();

    TL_FIELDS(PathFollower, t) {
        t.Field("spline", &PathFollower::spline);
        t.Field("startPercent", &PathFollower::startPercent).Range(0, 1);
        t.Field("follow", &PathFollower::follow);
        t.Field("followSpeed", &PathFollower::followSpeed).Speed();
        t.Field("wrapMode", &PathFollower::wrapMode);
        t.Field("applyPosition", &PathFollower::applyPosition);
        t.Field("applyRotation", &PathFollower::applyRotation);
        t.Field("motionOffset", &PathFollower::motionOffset).Position();
        t.Field("rotationOffset", &PathFollower::rotationOffset).Angle();
    }

protected:
    void OnCreated() override;
    void OnFirstRun() override;
    void OnFrameStep() override;

private:
    void Reached(bool end);

    double _percent = 0.0;
    bool _placed = false;  // SetPercent ran, so startPercent no longer applies
    // PingPong's current way, separate from the sign of followSpeed so a tween of the speed keeps
    // working.
    float _direction = 1.0f;
    PathSample _result;
};

TL_ENUM_NAMES(PathWrapMode, {PathWrapMode::Clamp, "Clamp"}, {PathWrapMode::Loop, "Loop"},
              {PathWrapMode::PingPong, "PingPong"});
