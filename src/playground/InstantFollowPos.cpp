#include "playground/InstantFollowPos.h"

#include "platform/Time.h"

namespace {
// Share of the remaining height gap closed per second of the slide.
constexpr float kHeightSlideRate = 10.0f;
}  // namespace

void InstantFollowPos::OnFirstRun() {
    if (autoSetOffset && target)
        offset = sceneObject().position() - target->position();
}

void InstantFollowPos::ChangeOffsetToSlideCharactersDownward() {
    offsetYTarget = 0.0f;
    startLerpingOffset = true;
}

void InstantFollowPos::LevelEndTransition() {
    followWithSmoothDamp = true;
    offset = levelEndOffset;
    if (_rotationTween.IsActive())
        _rotationTween.Kill();
    _rotationTween = Tween::RotateLocal(sceneObject(), levelEndRotation, rotationDuration);
}

void InstantFollowPos::OnPhysicsStep() {
    const float dt = Time::deltaTime();
    if (startLerpingOffset && offset.y >= offsetYTarget)
        offset.y = MathF::Lerp(offset.y, offsetYTarget, dt * kHeightSlideRate);
    // A target destroyed during play leaves the follower where it is.
    if (!follow || !target)
        return;
    const Vec3 goal = target->position() + offset;
    SceneObject& self = sceneObject();
    if (followWithSmoothDamp) {
        // Each step starts from rest: the follower closes a fixed share of the gap per step.
        Vec3 velocity;
        self.SetPosition(Vec3::SmoothDamp(self.position(), goal, velocity, smoothTime, dt));
    } else {
        self.SetPosition(goal);
    }
}
