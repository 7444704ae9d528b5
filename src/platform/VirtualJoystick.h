#pragma once
// The on-screen joystick of a phone game: a floating stick that appears where a finger (or the
// primary mouse button) goes down and reads the drag from that point.
//
// Direction() = (pointer - origin) / radius, of length at most 1; zero inside the dead zone, while
// nothing holds the stick, and from the frame the finger leaves. With followFinger, dragging past
// the radius pulls the origin along, so turning back reacts at once instead of after travelling
// back across the whole circle. The stick is fed by InputService right after each input poll, so
// every frame step of the frame sees this frame's direction.

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

enum class JoystickAxis { Both, Horizontal, Vertical };

class VirtualJoystick final : public Component {
    TL_COMPONENT(VirtualJoystick)

    // --- designer-set
    // Screen pixels from the origin to a full deflection.
    float radius = 100.0f;
    // Share of the radius (0 to 1) inside which the stick reads zero.
    float deadZone = 0.1f;
    // Drag the origin along when the pointer goes past the radius.
    bool followFinger = true;
    // A one-axis stick (a slider) ignores movement along the other axis.
    JoystickAxis axis = JoystickAxis::Both;
    // A finger that lands on a user-interface element (a button) does not grab the stick.
    bool ignorePointerOverUI = true;

    // --- output
    Vec2 Direction() const { return _direction; }
    float Horizontal() const { return _direction.x; }
    float Vertical() const { return _direction.y; }
    // A finger or the mouse holds the stick.
    bool isPressed() const { return _pressed; }
    // Where the stick's base and knob are on the screen, for drawing; meaningful while pressed.
    Vec2 origin() const { return _origin; }
    Vec2 handlePosition() const { return _origin + _direction * radius; }

    // --- called by InputService once per frame
    void UpdateFromInput();
    // Lets go of the stick at once (direction zero).
    void Release();

    TL_FIELDS(VirtualJoystick, t) {
        t.Field("radius", &VirtualJoystick::radius).Above(0).Size();
        t.Field("deadZone", &VirtualJoystick::deadZone).Range(0, 1);
        t.Field("followFinger", &VirtualJoystick::followFinger);
        t.Field("axis", &VirtualJoystick::axis);
        t.Field("ignorePointerOverUI", &VirtualJoystick::ignorePointerOverUI);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static constexpr int kMousePointer = -1;

    bool TryGrab();
    void Follow(Vec2 pointer);

    bool _pressed = false;
    int _pointerId = kMousePointer;
    Vec2 _origin;
    Vec2 _direction;
};

TL_ENUM_NAMES(JoystickAxis, {JoystickAxis::Both, "Both"}, {JoystickAxis::Horizontal, "Horizontal"},
              {JoystickAxis::Vertical, "Vertical"});
