#pragma once
// A floating joystick that springs up where the finger lands and is dragged along: the centre
// trails the finger at no more than joystickMaxDistance, so turning back reacts at once.
// inputDirection is the knob's offset from the centre over the maximum distance (length at most
// 1); inputSpeed is that offset's length per second.

#include "playground/AInputManager.h"
#include "platform/Fields.h"
#include "platform/ui/Image.h"

class ContinuousDynamicJoystickInputManager : public AInputManager {
    TL_COMPONENT(ContinuousDynamicJoystickInputManager)

    // --- designer settings
    // Optional images of the joystick's base and knob, shown only with useDebugImages, while a
    // finger is down.
    Ref<Image> joystickBG;
    Ref<Image> knob;
    bool useDebugImages = false;
    // Pixels from the centre to a full deflection, on a 1080-pixel-high screen when
    // considerScreenResolution (scaled by the screen height when first run).
    float joystickMaxDistance = 100.0f;

    void ResetInputManager() override;
    void InputProvider_OnFingerDown(Vec3 pos) override;
    void InputProvider_OnFingerUpdate(Vec3 pos) override;
    void InputProvider_OnFingerUp(Vec3 pos) override;

    // --- state, for tools and tests
    Vec3 joystickCenter() const { return _joystickCenter; }
    Vec3 joystickCurrentPosition() const { return _joystickCurrentPosition; }
    float distanceFromCenter() const { return _distBetweenJoystickCenterAndCurrentPosition; }

    TL_FIELDS(ContinuousDynamicJoystickInputManager, t) {
        DescribeManagerFields(t);
        t.Field("joystickBG", &ContinuousDynamicJoystickInputManager::joystickBG);
        t.Field("knob", &ContinuousDynamicJoystickInputManager::knob);
        t.Field("useDebugImages", &ContinuousDynamicJoystickInputManager::useDebugImages);
        t.Field("joystickMaxDistance", &ContinuousDynamicJoystickInputManager::joystickMaxDistance)
            .Above(0)
            .Size();
    }

protected:
    void OnCreated() override;
    void OnFirstRun() override;

private:
    void MoveDebugImages();
    void ShowDebugImages(bool fingerDown);

    Vec3 _joystickCenter;
    Vec3 _joystickCurrentPosition;
    float _distBetweenJoystickCenterAndCurrentPosition = 0.0f;
};
