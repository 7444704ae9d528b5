#include "cart/RollingWheel.h"

#include <cmath>

void RollingWheel::OnCreated() {
    _lastPosition = sceneObject().position();
    _restRotation = sceneObject().localRotation();
}

void RollingWheel::OnLateFrameStep() {
    const Vec3 position = sceneObject().position();
    const SceneObject* parent = sceneObject().parent();
    const Vec3 forward = parent ? parent->forward() : sceneObject().forward();
    const float travelled = Vec3::Dot(position - _lastPosition, forward);
    _lastPosition = position;
    if (travelled == 0.0f)
        return;
    _angle = std::fmod(_angle + travelled / radius * MathF::Rad2Deg, 360.0f);
    if (_angle < 0.0f)
        _angle += 360.0f;
    // About the parent's x axis, so a wheel turned round to face outward rolls the same way.
    sceneObject().SetLocalRotation(Quat::AngleAxis(_angle, Vec3::right()) * _restRotation);
}
