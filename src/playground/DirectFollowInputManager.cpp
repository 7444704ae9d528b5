/*
 * Measures the finger's movement between successive updates; touch-down sets the first reference
 * point, so no movement is carried over from an earlier touch.
 */
#include "playground/DirectFollowInputManager.h"

void DirectFollowInputManager::InputProvider_OnFingerDown(Vec3 pos) {
    if (!canGetInput)
        return;
    _currentInputPosition = pos;
    _inputTrackPosition = pos;
    isGettingInput = true;
    InvokeOnFingerDown();
}

void DirectFollowInputManager::InputProvider_OnFingerUpdate(Vec3 pos) {
    if (!canGetInput || !isGettingInput)
        return;
    const Vec3 d = InScreenShares(pos - _inputTrackPosition);
    inputSpeed = PerSecond(d.magnitude());
    // A finger at rest has no direction: normalising zero gives zero.
    const Vec3 n = d.normalized();
    // The length is speed times sensitivity and has no cap: a speed of 0.2 at sensitivity 10 gives
    // 2.
    inputDirection = {n.x * inputSpeed * sensitivity, 0.0f, n.y * inputSpeed * sensitivity};
    InvokeOnFingerUpdate();
    _inputTrackPosition = pos;
}

void DirectFollowInputManager::InputProvider_OnFingerUp(Vec3 /*pos*/) {
    inputDirection = Vec3::zero();
    isGettingInput = false;
    InvokeOnFingerUp();
}
