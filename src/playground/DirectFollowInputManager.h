#pragma once
// The direction follows the finger's own motion: each update, the direction of the movement since
// the last one, scaled by its speed (screen shares per second when considerScreenResolution,
// pixels per second otherwise) and by sensitivity. A finger that stops gives a zero direction.

#include "playground/AInputManager.h"
#include "platform/Fields.h"

class DirectFollowInputManager : public AInputManager {
    TL_COMPONENT(DirectFollowInputManager)

    // --- designer settings
    float sensitivity = 10.0f;

    void InputProvider_OnFingerDown(Vec3 pos) override;
    void InputProvider_OnFingerUpdate(Vec3 pos) override;
    void InputProvider_OnFingerUp(Vec3 pos) override;

    TL_FIELDS(DirectFollowInputManager, t) {
        DescribeManagerFields(t);
        t.Field("sensitivity", &DirectFollowInputManager::sensitivity).Ratio();
    }

private:
    Vec3 _currentInputPosition;
    Vec3 _inputTrackPosition;
};
