/*
 * Polls touch and mouse each frame and raises the static callbacks in the order press, held,
 * release. The three tests are independent, so one frame can raise several. pointerPosition
 * carries the last place from frame to frame for the mouse delta, while startPos stays at the
 * press for the swipe test.
 */
#include "input/InputManager.h"

#include "platform/Input.h"

void InputManager::OnCreated() {
    // Returns before Instance is assigned, so the first manager stays the registered one.
    if (Instance && Instance.get() != this) {
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
}

Vec3 InputManager::PointerPosition() {
    if (Input::touchCount() > 0) {
        const Vec2 p = Input::GetTouch(0).position;
        return {p.x, p.y, 0.0f};
    }
    return Input::mousePosition();
}

void InputManager::OnFrameStep() {
    const bool hasTouch = Input::touchCount() > 0;
    const Touch first = hasTouch ? Input::GetTouch(0) : Touch{};

    if (Input::GetMouseButtonDown(0) || (hasTouch && first.phase == TouchPhase::Began)) {
        const Vec3 position = PointerPosition();
        pointerPosition = position;
        startPos = position;
        OnClickStart.Raise(position);
    }

    const bool touchHeld =
        hasTouch && (first.phase == TouchPhase::Moved || first.phase == TouchPhase::Stationary);
    if (Input::GetMouseButton(0) || touchHeld) {
        Vec3 delta;
        Vec3 position;
        if (hasTouch) {
            delta = {first.deltaPosition.x, first.deltaPosition.y, 0.0f};
            position = {first.position.x, first.position.y, 0.0f};
        } else {
            position = Input::mousePosition();
            // The mouse delta comes from the stored position. The press block has just set that,
            // so a press frame does not give a jump from zero.
            delta = position - pointerPosition;
        }
        pointerPosition = position;
        OnPointerMove.Raise(delta, position);
        if (joystick)
            OnJoystickMove.Raise(joystick->Direction());
    }

    if (Input::GetMouseButtonUp(0) || (hasTouch && first.phase == TouchPhase::Ended)) {
        pointerPosition = PointerPosition();
        OnClickEnd.Raise(pointerPosition);
        // With a threshold of 1, a press at (100, 200) released at (103, 204) is 5 pixels away and
        // raises the swipe (3, 4).
        if (Vec3::Distance(pointerPosition, startPos) > swipeTreshold)
            OnSwipe.Raise(pointerPosition - startPos);
        pointerPosition = Vec3::zero();
    }
}
