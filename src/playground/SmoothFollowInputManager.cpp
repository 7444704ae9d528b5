/*
 * Lets a tracker point chase the finger and reports the gap between them as the direction.
 * Touch-down puts the tracker on the finger, so a touch begins with no gap; each update closes
 * part of it and measures what is left. Holding the finger still therefore lets the direction fade
 * towards zero.
 */
#include "playground/SmoothFollowInputManager.h"

#include "platform/Time.h"

void SmoothFollowInputManager::OnCreated() {
    AInputManager::OnCreated();
    ShowIndicators(false);
}

void SmoothFollowInputManager::ShowIndicators(bool fingerDown) {
    // Drawn only with useDebugImages, and then only while a finger is down.
    ShowImages(useDebugImages && fingerDown, inputCurrentPositionIndicator,
               inputTrackerPositionIndicator);
}

void SmoothFollowInputManager::InputProvider_OnFingerDown(Vec3 pos) {
    if (!canGetInput)
        return;
    _currentInputPosition = pos;
    isGettingInput = true;
    MoveIndicators(pos, pos);
    ShowIndicators(true);
    InvokeOnFingerDown();
}

void SmoothFollowInputManager::InputProvider_OnFingerUpdate(Vec3 pos) {
    if (!canGetInput || !isGettingInput)
        return;
    // At sensitivity 5 and a 0.02 s frame the share is 0.1, so a gap of 50 pixels shrinks to 45.
    // The clamp keeps a long frame from carrying the tracker past the finger.
    const float t = MathF::Clamp01(Time::deltaTime() * sensitivity);
    _currentInputPosition += (pos - _currentInputPosition) * t;
    const Vec3 g = InScreenShares(pos - _currentInputPosition);
    inputSpeed = PerSecond(g.magnitude());
    inputDirection = {g.x, 0.0f, g.y};
    MoveIndicators(pos, _currentInputPosition);
    InvokeOnFingerUpdate();
}

void SmoothFollowInputManager::InputProvider_OnFingerUp(Vec3 pos) {
    isGettingInput = false;
    inputDirection = Vec3::zero();
    // Closes the gap at release, so both indicators end at the same point.
    _currentInputPosition = pos;
    MoveIndicators(pos, pos);
    ShowIndicators(false);
    InvokeOnFingerUp();
}

void SmoothFollowInputManager::MoveIndicators(Vec3 finger, Vec3 tracker) {
    // Under a canvas, world positions are screen pixels.
    if (inputCurrentPositionIndicator)
        inputCurrentPositionIndicator->sceneObject().SetPosition(finger);
    if (inputTrackerPositionIndicator)
        inputTrackerPositionIndicator->sceneObject().SetPosition(tracker);
}
