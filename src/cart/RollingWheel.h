#pragma once
// Turns a wheel as it travels: each late frame step, the distance its object moved along its
// parent's forward axis, over the wheel's radius, turns it about the parent's x axis. It reads only
// its own travel, so whatever moves the cart (its speed model, a path follower, a tween) turns
// the wheels at the matching speed, backwards too.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class RollingWheel : public Component {
    TL_COMPONENT(RollingWheel)

    float radius = 0.35f;

    // Degrees turned so far, in [0, 360).
    float angle() const { return _angle; }

    TL_FIELDS(RollingWheel, t) { t.Field("radius", &RollingWheel::radius).Above(0).Size(); }

protected:
    void OnCreated() override;
    void OnLateFrameStep() override;

private:
    Vec3 _lastPosition;
    Quat _restRotation;
    float _angle = 0.0f;
};
