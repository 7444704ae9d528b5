/*
 * Ties a manager to the input provider on its object: the provider is looked up on creation,
 * subscribed to on enabling and left on disabling. The finger handlers themselves come from
 * subclasses, which can use the helpers at the end for speeds, debug images and screen-relative
 * distances.
 */
#include "playground/AInputManager.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Screen.h"

using FingerHandler = AInputProvider::FingerHandler;

void AInputManager::OnCreated() {
    // A missing provider is only logged; enabling and disabling check for null and go on without
    // it.
    _inputProvider = GetComponent<AInputProvider>();
    if (!_inputProvider)
        Log::Error("Input Provider Is Missing!");
}

void AInputManager::OnEnabled() {
    AInputProvider* provider = _inputProvider.get();
    if (provider == nullptr)
        return;
    provider->OnFingerDown.Subscribe(
        FingerHandler(this, &AInputManager::InputProvider_OnFingerDown));
    provider->OnFingerUpdate.Subscribe(
        FingerHandler(this, &AInputManager::InputProvider_OnFingerUpdate));
    provider->OnFingerUp.Subscribe(FingerHandler(this, &AInputManager::InputProvider_OnFingerUp));
    _subscribed = true;
}

void AInputManager::OnDisabled() {
    // _subscribed keeps this from leaving lists that were never joined. The handlers are built
    // from the same object and methods as in OnEnabled, and the two sets must stay in step.
    if (AInputProvider* provider = _inputProvider.get(); provider != nullptr && _subscribed) {
        provider->OnFingerDown.Unsubscribe(
            FingerHandler(this, &AInputManager::InputProvider_OnFingerDown));
        provider->OnFingerUpdate.Unsubscribe(
            FingerHandler(this, &AInputManager::InputProvider_OnFingerUpdate));
        provider->OnFingerUp.Unsubscribe(
            FingerHandler(this, &AInputManager::InputProvider_OnFingerUp));
    }
    _subscribed = false;
    // Runs even without a provider, and as a virtual call it reaches a subclass's own reset.
    ResetInputManager();
}

void AInputManager::ResetInputManager() {
    isGettingInput = false;
    inputDirection = Vec3::zero();
    inputSpeed = 0.0f;
}

float AInputManager::PerSecond(float distance) {
    const float dt = Time::deltaTime();
    // A distance of 0.1 in a frame of 0.02 seconds gives 5.
    return dt > 0.0f ? distance / dt : 0.0f;
}

void AInputManager::ShowImages(bool show, const Ref<Image>& first, const Ref<Image>& second) {
    if (first)
        first->SetEnabled(show);
    if (second)
        second->SetEnabled(show);
}

Vec3 AInputManager::InScreenShares(Vec3 pixels) const {
    if (!considerScreenResolution)
        return pixels;
    // 540 pixels across a screen 1080 wide become 0.5; z passes through unchanged.
    return {pixels.x / static_cast<float>(Screen::width()),
            pixels.y / static_cast<float>(Screen::height()), pixels.z};
}
