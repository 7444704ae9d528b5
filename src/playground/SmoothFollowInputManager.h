#pragma once
// A point that chases the finger, closing the share frame time x sensitivity of the gap each
// update; the direction is the gap left (in screen shares when considerScreenResolution, pixels
// otherwise) and the speed that gap per second.

#include "playground/AInputManager.h"
#include "platform/Fields.h"
#include "platform/ui/Image.h"

class SmoothFollowInputManager : public AInputManager {
    TL_COMPONENT(SmoothFollowInputManager)

    // --- designer settings
    // Optional images of the finger and of the chasing point, shown only with useDebugImages,
    // while a finger is down.
    Ref<Image> inputCurrentPositionIndicator;
    Ref<Image> inputTrackerPositionIndicator;
    bool useDebugImages = false;
    float sensitivity = 20.0f;

    void InputProvider_OnFingerDown(Vec3 pos) override;
    void InputProvider_OnFingerUpdate(Vec3 pos) override;
    void InputProvider_OnFingerUp(Vec3 pos) override;

    // The chasing point, in screen pixels.
    Vec3 currentInputPosition() const { return _currentInputPosition; }

    TL_FIELDS(SmoothFollowInputManager, t) {
        DescribeManagerFields(t);
        t.Field("inputCurrentPositionIndicator",
                &SmoothFollowInputManager::inputCurrentPositionIndicator);
        t.Field("inputTrackerPositionIndicator",
                &SmoothFollowInputManager::inputTrackerPositionIndicator);
        t.Field("useDebugImages", &SmoothFollowInputManager::useDebugImages);
        t.Field("sensitivity", &SmoothFollowInputManager::sensitivity).Min(0).Ratio();
    }

protected:
    void OnCreated() override;

private:
    void MoveIndicators(Vec3 finger, Vec3 tracker);
    void ShowIndicators(bool fingerDown);

    Vec3 _currentInputPosition;
};
