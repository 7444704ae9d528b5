#pragma once
// A position follower: every physics step, while `follow` is on, it puts its object at the
// target's position plus `offset`, exactly or (followWithSmoothDamp) by one critically damped
// smoothing step. The offset's height can slide down towards offsetYTarget, and the end of a
// level can switch it to a smoothed follow with another offset and a turn.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class InstantFollowPos : public Component {
    TL_COMPONENT(InstantFollowPos)

    // --- designer settings
    // Take the offset from the scene layout when first run.
    bool autoSetOffset = false;
    Ref<SceneObject> target;
    bool follow = false;
    // World offset from the target.
    Vec3 offset;
    Vec3 levelEndOffset;
    // Local Euler angles at the end of a level.
    Vec3 levelEndRotation;
    float rotationDuration = 0.0f;
    bool followWithSmoothDamp = false;
    // The offset's height is sliding towards offsetYTarget.
    bool startLerpingOffset = false;
    float smoothTime = 0.0f;
    float offsetYTarget = 0.0f;

    // --- operations
    // Slide the offset's height down to 0.
    void ChangeOffsetToSlideCharactersDownward();
    // Smoothed following at levelEndOffset, turning to levelEndRotation over rotationDuration.
    void LevelEndTransition();

    TL_FIELDS(InstantFollowPos, t) {
        t.Field("autoSetOffset", &InstantFollowPos::autoSetOffset);
        t.Field("target", &InstantFollowPos::target).Required();
        t.Field("follow", &InstantFollowPos::follow);
        t.Field("offset", &InstantFollowPos::offset).Position();
        t.Field("levelEndOffset", &InstantFollowPos::levelEndOffset).Position();
        t.Field("levelEndRotation", &InstantFollowPos::levelEndRotation).Angle();
        t.Field("rotationDuration", &InstantFollowPos::rotationDuration).Min(0).Duration();
        t.Field("followWithSmoothDamp", &InstantFollowPos::followWithSmoothDamp);
        t.Field("startLerpingOffset", &InstantFollowPos::startLerpingOffset);
        t.Field("smoothTime", &InstantFollowPos::smoothTime).Min(0).Duration();
        t.Field("offsetYTarget", &InstantFollowPos::offsetYTarget).Position();
    }

protected:
    void OnFirstRun() override;
    void OnPhysicsStep() override;

private:
    Tween _rotationTween;
};
