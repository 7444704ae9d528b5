// The floating on-screen joystick.
#include "platform/VirtualJoystick.h"

#include "platform/Engine.h"
#include "platform/Log.h"

void VirtualJoystick::OnEnabled() {
    if (InputService* input = Engine::Current().GetService<InputService>()) {
        input->AddJoystick(*this);
    } else {
        Log::Warningf("VirtualJoystick: no input service; \"{}\" gets no input",
                      sceneObject().name());
    }
}

void VirtualJoystick::OnDisabled() {
    if (InputService* input = Engine::Current().GetService<InputService>()) {
        input->RemoveJoystick(*this);
    }
    // Otherwise a stick disabled while held would keep reporting its last direction.
    Release();
}

void VirtualJoystick::Release() {
    _pressed = false;
    _direction = Vec2::zero();
}

// Only a press that begins this frame can grab, so a finger already down when the stick is enabled
// must be lifted and put down again.
bool VirtualJoystick::TryGrab() {
    const int touches = Input::touchCount();
    for (int i = 0; i < touches; ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase != TouchPhase::Began)
            continue;
        if (ignorePointerOverUI && Input::IsPointerOverUIElement(t.fingerId))
            continue;
        _pointerId = t.fingerId;
        _origin = t.position;
        return true;
    }
    // The mouse counts only without touches, so a platform that reports a touch as a mouse
    // press as well does not grab the stick twice.
    if (touches == 0 && Input::GetMouseButtonDown(0) &&
        !(ignorePointerOverUI && Input::IsPointerOverUIElement(kMousePointer))) {
        _pointerId = kMousePointer;
        const Vec3 m = Input::mousePosition();
        _origin = {m.x, m.y};
        return true;
    }
    return false;
}

void VirtualJoystick::UpdateFromInput() {
    if (!_pressed) {
        if (!TryGrab())
            return;
        // Carries on into the normal update; pointer and origin coincide in this frame, so the
        // direction starts at zero.
        _pressed = true;
    }
    Vec2 pointer;
    if (_pointerId == kMousePointer) {
        if (!Input::GetMouseButton(0)) {
            Release();
            return;
        }
        const Vec3 m = Input::mousePosition();
        pointer = {m.x, m.y};
    } else {
        const int touches = Input::touchCount();
        const Touch* held = nullptr;
        Touch t;
        // Searched by finger id, as the index of a touch can change between frames. The loop stops
        // at the match, so t still holds that touch below.
        for (int i = 0; i < touches && held == nullptr; ++i) {
            t = Input::GetTouch(i);
            if (t.fingerId == _pointerId)
                held = &t;
        }
        // A finger missing from the list counts as lifted.
        if (held == nullptr || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release();
            return;
        }
        pointer = t.position;
    }
    Follow(pointer);
}

void VirtualJoystick::Follow(Vec2 pointer) {
    if (radius <= 0.0f) {
        _direction = Vec2::zero();
        return;
    }
    Vec2 offset = pointer - _origin;
    // Dropped before measuring, so sideways movement neither adds deflection nor drags the origin.
    if (axis == JoystickAxis::Horizontal)
        offset.y = 0.0f;
    if (axis == JoystickAxis::Vertical)
        offset.x = 0.0f;
    const float distance = offset.magnitude();
    if (followFinger && distance > radius) {
        // With radius 100 and an offset of (150, 0), the origin moves 50 and the offset becomes
        // (100, 0); moving back 10 pixels then reads 0.9.
        _origin += offset * ((distance - radius) / distance);
        offset = offset * (radius / distance);
    }
    Vec2 v = offset / radius;
    const float length = v.magnitude();
    // The rest of the range is not rescaled: with the defaults, 9 pixels read 0 and 20 read 0.2.
    if (length < deadZone) {
        v = Vec2::zero();
    } else if (length > 1.0f) {
        // Matters mainly without followFinger, where 150 pixels would read 1.5; the direction is
        // kept and the length cut to 1.
        v = v / length;
    }
    _direction = v;
}
