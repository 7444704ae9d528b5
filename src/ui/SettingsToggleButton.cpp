/*
 * Keeps a local on/off flag in step with one player setting. The first run copies the flag from
 * the save record and draws it; a press, arriving as the ToggleSetting message, flips the flag,
 * tells the matching manager to toggle and draws again. The type is checked before the flag is
 * loaded or a manager is called.
 */
#include "ui/SettingsToggleButton.h"

#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/RequiredReferences.h"
#include "levels/SaveManager.h"
#include "platform/Log.h"
#include "platform/ui/Messages.h"

namespace {
// Runs during static initialization; the comma expression turns the registration call into a value
// for the constant.
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<SettingsToggleButton>("ToggleSetting",
                                                     &SettingsToggleButton::ToggleSetting),
     true);
}  // namespace

void SettingsToggleButton::CheckContent(FieldContext& context) const {
    RequiredReferences::Check(context, {{"toggleImage", static_cast<bool>(toggleImage)}},
                              "it shows the setting");
}

bool SettingsToggleButton::IsKnownType() const {
    switch (settingType) {
        case SettingType::None:
        case SettingType::Vibration:
        case SettingType::Sound:
            return true;
    }
    // Content refuses other values; code that sets one gets a logged line instead of a crash.
    Log::Errorf("SettingsToggleButton on \"{}\": setting type {} is out of range",
                sceneObject().path(), static_cast<int>(settingType));
    return false;
}

void SettingsToggleButton::OnFirstRun() {
    LoadSetting();
    ChangeImage();
}

void SettingsToggleButton::LoadSetting() {
    // With an unknown type or no save manager, isOn keeps its value, false by default, so the off
    // picture is shown.
    if (!IsKnownType() || !SaveManager::Instance)
        return;
    if (settingType == SettingType::Sound)
        isOn = SaveManager::Instance->state.isSoundsOn;
    else if (settingType == SettingType::Vibration)
        isOn = SaveManager::Instance->state.isHapticOn;
}

void SettingsToggleButton::ChangeImage() {
    if (toggleImage)
        toggleImage->sprite = isOn ? onSprite : offSprite;
    if (stateText)
        stateText->text = isOn ? onCaption : offCaption;
}

void SettingsToggleButton::ToggleSetting() {
    // The manager is told to toggle, not given a value, so flag and setting agree after a press
    // only if they agreed before it.
    isOn = !isOn;
    if (VibrationManager::Instance)
        VibrationManager::Instance->Haptic(HapticType::MediumImpact);
    if (!IsKnownType())
        return;
    if (settingType == SettingType::Sound) {
        if (SoundEffectPlayer::Instance)
            SoundEffectPlayer::Instance->ToggleSounds();
    } else if (settingType == SettingType::Vibration) {
        if (VibrationManager::Instance)
            VibrationManager::Instance->ToggleHaptics();
    }
    ChangeImage();
}
