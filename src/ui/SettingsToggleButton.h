#pragma once
// Shows and flips one of the player's settings, sound or haptics. It reads the setting from the
// save record when first run and shows the on or off image (and, when set, the on or off
// caption); a press asks for a medium haptic, flips the setting through its manager (which
// stores it and saves) and shows the new state. None flips only the picture.

#include <cstdint>
#include <string>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class SettingsToggleButton : public Component {
    TL_COMPONENT(SettingsToggleButton)

    enum class SettingType : int32_t { None = 0, Vibration = 5, Sound = 10 };

    // --- designer settings
    SettingType settingType = SettingType::None;
    // Sprite names of the two states.
    std::string onSprite;
    std::string offSprite;
    Ref<Image> toggleImage;
    // A caption that says the state in words; none for a picture alone.
    Ref<Text> stateText;
    std::string onCaption = "ON";
    std::string offCaption = "OFF";

    // --- state: the button's own idea of the setting
    bool isOn = false;

    TL_FIELDS(SettingsToggleButton, t) {
        t.Field("settingType", &SettingsToggleButton::settingType);
        t.Field("onSprite", &SettingsToggleButton::onSprite);
        t.Field("offSprite", &SettingsToggleButton::offSprite);
        t.Field("toggleImage", &SettingsToggleButton::toggleImage).Required();
        t.Field("stateText", &SettingsToggleButton::stateText);
        t.Field("onCaption", &SettingsToggleButton::onCaption);
        t.Field("offCaption", &SettingsToggleButton::offCaption);
    }
    void CheckContent(FieldContext& context) const;

    void LoadSetting();
    void ChangeImage();
    // Bound to the button's press in the scene.
    void ToggleSetting();

protected:
    void OnFirstRun() override;

private:
    bool IsKnownType() const;
};

TL_ENUM_NAMES(SettingsToggleButton::SettingType, {SettingsToggleButton::SettingType::None, "None"},
              {SettingsToggleButton::SettingType::Vibration, "Vibration"},
              {SettingsToggleButton::SettingType::Sound, "Sound"});
