/*
 * Turns the polled pointer into down, update and up calls, one gesture at a time. _fingerDown
 * records that a down was sent, and every up goes through Release, which raises it only in that
 * case.
 */
#include "playground/ClassicInputProvider.h"

#include "platform/Input.h"

ClassicInputProvider::Pointer ClassicInputProvider::ReadPointer() {
    Pointer p;
    if (Input::touchCount() > 0) {
        // Phones report fingers, not a mouse: the first touch plays the primary button.
        const Touch first = Input::GetTouch(0);
        // Began sets down alone, so a touch's first frame never counts as held.
        p.down = first.phase == TouchPhase::Began;
        p.held = first.phase == TouchPhase::Moved || first.phase == TouchPhase::Stationary;
        p.up = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
        p.position = {first.position.x, first.position.y, 0.0f};
        p.pointerId = first.fingerId;
        return p;
    }
    p.down = Input::GetMouseButtonDown(0);
    p.held = Input::GetMouseButton(0);
    p.up = Input::GetMouseButtonUp(0);
    p.position = Input::mousePosition();
    return p;
}

// Clears the gesture state before raising the up, so a subscriber sees it already ended and a
// second Release raises nothing.
void ClassicInputProvider::Release(Vec3 position) {
    const bool wasDown = _fingerDown;
    _fingerDown = false;
    _gestureOverUI = false;
    _upPending = false;
    if (wasDown)
        InvokeOnFingerUp(position);
}

void ClassicInputProvider::OnFrameStep() {
    // Sends the up held back from the last frame before the new pointer is read.
    if (_upPending)
        Release(_lastPosition);

    const Pointer p = ReadPointer();
    if (p.down) {
        // A new press ends a gesture whose release was never reported.
        Release(_lastPosition);
        _lastPosition = p.position;
        // Decided once at the press: a gesture begun over the interface leaves _fingerDown false,
        // which silences its updates and its up.
        _gestureOverUI = considerFingerOverUI && Input::IsPointerOverUIElement(p.pointerId);
        if (!_gestureOverUI) {
            _fingerDown = true;
            InvokeOnFingerDown(p.position);
        }
        // Pressed and released between two frames: the release follows next frame.
        _upPending = p.up && !p.held;
        return;
    }
    if (p.held) {
        if (_fingerDown) {
            _lastPosition = p.position;
            InvokeOnFingerUpdate(p.position);
        }
        return;
    }
    if (p.up)
        Release(p.position);
}

void ClassicInputProvider::OnDisabled() {
    // No current pointer is read here, so the up carries the last position seen.
    Release(_lastPosition);
}
