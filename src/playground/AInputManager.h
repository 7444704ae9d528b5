#pragma once
// Base of the finger-input managers: listens to the input provider on its own object and turns
// the finger into a movement direction (inputDirection: screen x to x, screen y to z, y always 0)
// and a speed (inputSpeed) that a movement controller reads every step.
//
// Idle -> finger down (accepted only while canGetInput) -> updates -> finger up -> idle. A finger
// up is always handled. The managers raise their own three callbacks after updating the outputs.
//
// Steps a subclass may extend: OnCreated (takes the provider; run the base step first),
// OnEnabled / OnDisabled (subscribe to and leave the provider; leaving also resets the outputs,
// so a switched-off manager does not hold on to a finger's direction).

#include "playground/AInputProvider.h"
#include "input/InputCallback.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/ui/Image.h"

class AInputManager : public Component {
public:
    using CallbackHandler = InputCallback<>::Handler;

    // --- designer settings
    // Finger-down and finger-update are ignored while false.
    bool canGetInput = false;
    // Measure distances against the screen size (each manager says how).
    bool considerScreenResolution = true;

    // --- outputs
    // A finger is down and accepted.
    bool isGettingInput = false;
    Vec3 inputDirection;
    float inputSpeed = 0.0f;
    Vec3 InputDirection() const { return inputDirection; }
    float InputSpeed() const { return inputSpeed; }

    // --- callbacks, raised after the outputs are updated
    InputCallback<> OnFingerDown;
    InputCallback<> OnFingerUpdate;
    InputCallback<> OnFingerUp;
    void InvokeOnFingerDown() { OnFingerDown.Raise(); }
    void InvokeOnFingerUpdate() { OnFingerUpdate.Raise(); }
    void InvokeOnFingerUp() { OnFingerUp.Raise(); }

    // --- control
    virtual void SetCanGetInput(bool value) { canGetInput = value; }
    // Back to idle: no finger, zero direction and speed.
    virtual void ResetInputManager();

    // --- the provider's calls
    virtual void InputProvider_OnFingerDown(Vec3 pos) = 0;
    virtual void InputProvider_OnFingerUpdate(Vec3 pos) = 0;
    virtual void InputProvider_OnFingerUp(Vec3 pos) = 0;

    AInputProvider* inputProvider() const { return _inputProvider.get(); }

protected:
    AInputManager() = default;
    // Copies get the settings; outputs, subscribers and the provider start fresh.
    AInputManager(const AInputManager& other)
        : Component(other),
          canGetInput(other.canGetInput),
          considerScreenResolution(other.considerScreenResolution) {}

    template <class T>
    static void DescribeManagerFields(FieldTable<T>& t) {
        t.Field("canGetInput", &AInputManager::canGetInput);
        t.Field("considerScreenResolution", &AInputManager::considerScreenResolution);
    }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // `distance` over this frame's time; 0 when no time passed (a paused game), so a speed is
    // never infinite.
    static float PerSecond(float distance);
    // Divides x by the screen width and y by the screen height, when considerScreenResolution.
    Vec3 InScreenShares(Vec3 pixels) const;
    // Shows or hides a manager's debug images (either may be missing).
    static void ShowImages(bool show, const Ref<Image>& first, const Ref<Image>& second);

    Ref<AInputProvider> _inputProvider;

private:
    bool _subscribed = false;
};
