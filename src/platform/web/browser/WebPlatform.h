#pragma once
// The web build's platform: the SDL window (the page's canvas, WebGL 2) with its input and sound
// as on a desktop, vibration for haptics, and the prefs store in the browser's local storage.

#include <memory>

#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/web/WebPrefsStore.h"

class InputBackend;
class SdlWindow;

// localStorage, through the page.
class LocalStorage final : public WebStorage {
public:
    std::optional<std::string> GetItem(std::string_view name) const override;
    bool SetItem(std::string_view name, std::string_view value) override;
};

// Haptics through navigator.vibrate where the browser has it (not every phone's browser does):
// a vibration motor has one strength, so intensity becomes length and sharpness is dropped.
class VibrationHaptics final : public HapticsBackend {
public:
    void PlayTransient(float intensity, float sharpness) override;
    void PlayContinuous(float intensity, float sharpness, float seconds) override;
    void StopContinuous() override;
};

// InstallWindowPlatform with vibration, then the prefs store of the browser's storage.
void InstallWebPlatform(Engine& engine, SdlWindow& window,
                        std::unique_ptr<InputBackend> scriptedInput = nullptr);
