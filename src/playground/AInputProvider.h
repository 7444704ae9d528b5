#pragma once
// Base of the finger-input providers: turns the raw pointer into finger-down, finger-update and
// finger-up calls with a screen position (pixels, from the bottom-left corner), which the input
// manager on the same object subscribes to. Subscribers run in the order they subscribed; a
// provider with no subscribers just reads the pointer.

#include "input/InputCallback.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class AInputProvider : public Component {
public:
    using FingerHandler = InputCallback<Vec3>::Handler;

    // --- designer settings
    // Ignore a finger (or mouse press) that starts on a user-interface element, for its whole
    // gesture: no down, no updates, no up.
    bool considerFingerOverUI = false;

    // --- subscriber lists
    InputCallback<Vec3> OnFingerDown;
    InputCallback<Vec3> OnFingerUpdate;
    InputCallback<Vec3> OnFingerUp;

    // --- raising
    void InvokeOnFingerDown(Vec3 pos) { OnFingerDown.Raise(pos); }
    void InvokeOnFingerUpdate(Vec3 pos) { OnFingerUpdate.Raise(pos); }
    void InvokeOnFingerUp(Vec3 pos) { OnFingerUp.Raise(pos); }

protected:
    AInputProvider() = default;
    // Copies get the settings, never the subscribers of the original.
    AInputProvider(const AInputProvider& other)
        : Component(other), considerFingerOverUI(other.considerFingerOverUI) {}
};
