/*
 * Moves an object by the keys held in the current frame, walking a table that gives each direction
 * its two keys, its axis and its yaw.
 */
#include "playground/AIManuelMovement.h"

#include "platform/Input.h"
#include "platform/Time.h"

namespace {
struct DirectionKey {
    KeyCode wasd;
    KeyCode arrow;
    Vec3 axis;
    float yaw;
};
// In the order that decides the facing: the last held one wins.
constexpr DirectionKey kDirections[] = {
    {KeyCode::W, KeyCode::UpArrow, Vec3::forward(), 0.0f},
    {KeyCode::S, KeyCode::DownArrow, Vec3::back(), 180.0f},
    {KeyCode::A, KeyCode::LeftArrow, Vec3::left(), -90.0f},
    {KeyCode::D, KeyCode::RightArrow, Vec3::right(), 90.0f},
};
}  // namespace

void AIManuelMovement::OnFrameStep() {
    SceneObject& self = sceneObject();
    const float step = _speedMultiplier * Time::deltaTime();
    // The loop does not stop at the first held key. W and S together cancel their moves but leave
    // the yaw at 180; W and D move one step along both axes and face 90.
    for (const DirectionKey& key : kDirections) {
        if (!Input::GetKey(useWasd ? key.wasd : key.arrow))
            continue;
        self.SetPosition(self.position() + key.axis * step);
        self.SetLocalEulerAngles({0.0f, key.yaw, 0.0f});
    }
}
