/*
 * Connects the engine to the browser: storage calls and vibrations are passed on to Page, and the
 * install function puts them in place next to the window platform.
 */
#include "platform/web/browser/WebPlatform.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/web/browser/Page.h"

std::optional<std::string> LocalStorage::GetItem(std::string_view name) const {
    return Page::StorageGet(name);
}

bool LocalStorage::SetItem(std::string_view name, std::string_view value) {
    return Page::StorageSet(name, value);
}

// Intensity is clamped to 0..1 and mapped to 8..40 milliseconds: 0.5 gives 24.
void VibrationHaptics::PlayTransient(float intensity, float) {
    // From a light tick to a heavy thump.
    Page::Vibrate(static_cast<int>(std::lround(8.0f + 32.0f * std::clamp(intensity, 0.0f, 1.0f))));
}

void VibrationHaptics::PlayContinuous(float intensity, float, float seconds) {
    // Without this return a length of zero would reach the browser as Vibrate(0), which stops a
    // running vibration.
    if (intensity <= 0.0f || seconds <= 0.0f)
        return;
    // Intensity has no further effect here; the length is capped at 10 seconds, or 10000
    // milliseconds.
    Page::Vibrate(static_cast<int>(std::lround(std::min(seconds, 10.0f) * 1000.0f)));
}

void VibrationHaptics::StopContinuous() {
    Page::Vibrate(0);
}

void InstallWebPlatform(Engine& engine, SdlWindow& window,
                        std::unique_ptr<InputBackend> scriptedInput) {
    InstallWindowPlatform(engine, window, /*withSound=*/true, std::move(scriptedInput),
                          /*windowInput=*/true, std::make_unique<VibrationHaptics>());
    // Building the store already reads and parses the saved item.
    InstallPrefsStore(
        engine, std::make_shared<WebPrefsStore>(std::make_shared<LocalStorage>(), PrefsStamp()));
}
