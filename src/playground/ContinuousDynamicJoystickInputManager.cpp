/*
 * Turns finger positions into a direction and a speed measured from a movable centre. Touch-down
 * sets the centre and isGettingInput, which lets updates through; updates move the finger point
 * and, when needed, the centre; release ends the cycle. Each handler calls its Invoke function
 * last, once the state for that step is set.
 */
#include "playground/ContinuousDynamicJoystickInputManager.h"

#include "platform/ui/Screen.h"

void ContinuousDynamicJoystickInputManager::OnCreated() {
    AInputManager::OnCreated();
    ShowDebugImages(false);
}

void ContinuousDynamicJoystickInputManager::ShowDebugImages(bool fingerDown) {
    // Drawn only with useDebugImages, and then only while a finger holds the joystick.
    ShowImages(useDebugImages && fingerDown, joystickBG, knob);
}

void ContinuousDynamicJoystickInputManager::OnFirstRun() {
    // Scales the setting in place, so it must happen once: 100 becomes 200 on a screen 2160 pixels
    // high.
    if (considerScreenResolution)
        joystickMaxDistance *= static_cast<float>(Screen::height()) / 1080.0f;
}

void ContinuousDynamicJoystickInputManager::ResetInputManager() {
    AInputManager::ResetInputManager();
    _distBetweenJoystickCenterAndCurrentPosition = 0.0f;
}

void ContinuousDynamicJoystickInputManager::InputProvider_OnFingerDown(Vec3 pos) {
    if (!canGetInput)
        return;
    _joystickCenter = pos;
    _joystickCurrentPosition = pos;
    isGettingInput = true;
    MoveDebugImages();
    ShowDebugImages(true);
    InvokeOnFingerDown();
}

void ContinuousDynamicJoystickInputManager::InputProvider_OnFingerUpdate(Vec3 pos) {
    if (!canGetInput || !isGettingInput)
        return;
    _joystickCurrentPosition = pos;
    const float d = Vec3::Distance(_joystickCurrentPosition, _joystickCenter);
    // Taken before the centre is dragged, so it can exceed joystickMaxDistance for this update.
    _distBetweenJoystickCenterAndCurrentPosition = d;
    // With a maximum of 100 and the finger 130 to the right, the centre moves 30 right, which
    // leaves an offset of 100 and a direction of 1.
    if (d >= joystickMaxDistance) {
        // Drag the centre along the line to the finger so it trails at the maximum distance.
        _joystickCenter +=
            (_joystickCurrentPosition - _joystickCenter).normalized() * (d - joystickMaxDistance);
    }
    const Vec3 v = _joystickCurrentPosition - _joystickCenter;
    // Screen height maps to z, so an upward drag points forward on the ground plane.
    inputDirection = {v.x / joystickMaxDistance, 0.0f, v.y / joystickMaxDistance};
    inputSpeed = PerSecond(v.magnitude());
    MoveDebugImages();
    InvokeOnFingerUpdate();
}

void ContinuousDynamicJoystickInputManager::InputProvider_OnFingerUp(Vec3 /*pos*/) {
    // Runs without checking canGetInput, so a touch that began earlier still ends after input is
    // switched off.
    _distBetweenJoystickCenterAndCurrentPosition = 0.0f;
    inputDirection = Vec3::zero();
    isGettingInput = false;
    MoveDebugImages();
    ShowDebugImages(false);
    InvokeOnFingerUp();
}

void ContinuousDynamicJoystickInputManager::MoveDebugImages() {
    if (!useDebugImages || !joystickBG || !knob)
        return;
    // Under a canvas, world positions are screen pixels.
    joystickBG->sceneObject().SetPosition(_joystickCenter);
    knob->sceneObject().SetPosition(_joystickCurrentPosition);
}
