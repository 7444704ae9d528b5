/*
 * Forwards pulses to the HapticsService, looking it up on every call, so a request does nothing
 * while no service exists. The saved switch is loaded at first run and pushed to the service; a
 * toggle updates the member, then the save record, then the service.
 */
#include "feedback/VibrationManager.h"

#include <string>

#include "levels/SaveManager.h"
#include "platform/Log.h"

void VibrationManager::OnCreated() {
    // The duplicate returns before the assignment below, so Instance stays with the first manager.
    if (Instance && Instance.get() != this) {
        Log::Warning("Duplicate of " + sceneObject().name());
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
}

void VibrationManager::OnFirstRun() {
    if (SaveManager::Instance)
        _hapticsActive = SaveManager::Instance->state.isHapticOn;
    // Pushed even when no save manager supplied a value, in which case the service gets the
    // default, on.
    if (HapticsService* haptics = HapticsService::Find())
        haptics->SetHapticsEnabled(_hapticsActive);
}

void VibrationManager::Haptic(HapticType hapticType) {
    if (HapticsService* haptics = HapticsService::Find())
        haptics->PlayPreset(hapticType);
}

void VibrationManager::ContinuousHaptic(float continuousIntensity, float sharpness,
                                        float duration) {
    if (HapticsService* haptics = HapticsService::Find())
        haptics->PlayContinuous(continuousIntensity, sharpness, duration);
}

void VibrationManager::TransientHaptic(float transientIntensity, float sharpness) {
    if (HapticsService* haptics = HapticsService::Find())
        haptics->PlayTransient(transientIntensity, sharpness);
}

void VibrationManager::ToggleHaptics() {
    _hapticsActive = !_hapticsActive;
    if (SaveManager::Instance) {
        SaveManager::Instance->state.isHapticOn = _hapticsActive;
        SaveManager::Instance->Save();
    }
    Log::Info(std::string("haptic state ") + (_hapticsActive ? "True" : "False"));
    if (HapticsService* haptics = HapticsService::Find())
        haptics->SetHapticsEnabled(_hapticsActive);
}
