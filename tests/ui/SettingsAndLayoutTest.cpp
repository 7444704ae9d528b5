// The settings toggles, the safe-area fit, the by-name click and the replayed panel animation.
#include <gtest/gtest.h>

#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "levels/SaveManager.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "platform/tween/TweenAnimation.h"
#include "ui/FireEventOnClick.h"
#include "ui/PlayKestorAnimationOnEnable.h"
#include "ui/SetPanelBounds.h"
#include "ui/SettingsToggleButton.h"
#include "ui/TapToStartPanel.h"

namespace {

// Checks settings toggles, a panel fitted to the safe area, a click that sends a message by name
// and a tween that replays when its panel is shown. The settings tests share a scene with the
// managers and three toggles; they press by calling ToggleSetting() and read the result from the
// sprite, the managers' Instance and the recorded haptic pulses. The other tests each build their
// own engine and scene, with a callback that fills local pointers during the load.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        platform.emplace(InstallHeadlessPlatform(engine));
        // An empty record in memory for each test, so both settings begin at their defaults and no
        // test sees what another saved.
        InstallMemoryPrefsStore(engine);
        engine.SetBuildList(
            {{"Level", [this] {
                  SceneObject::Create("Save").AddComponent<SaveManager>();
                  SceneObject& s = SceneObject::Create("Sound");
                  s.AddComponent<AudioSource>();
                  s.AddComponent<SoundEffectPlayer>();
                  SceneObject::Create("Vibration").AddComponent<VibrationManager>();
                  sound = Toggle("SoundToggle", SettingsToggleButton::SettingType::Sound);
                  haptics = Toggle("HapticsToggle", SettingsToggleButton::SettingType::Vibration);
                  none = Toggle("NoneToggle", SettingsToggleButton::SettingType::None);
              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    // Runs inside the load callback, so the type, the sprites and the image are all set before the
    // first frame is stepped.
    static SettingsToggleButton* Toggle(const char* name, SettingsToggleButton::SettingType type) {
        SceneObject& o = SceneObject::Create(name);
        SettingsToggleButton& t = o.AddComponent<SettingsToggleButton>();
        t.settingType = type;
        t.onSprite = "On";
        t.offSprite = "Off";
        t.toggleImage = &o.AddComponent<Image>();
        return &t;
    }

    Engine engine;
    std::optional<HeadlessPlatform> platform;
    SettingsToggleButton* sound = nullptr;
    SettingsToggleButton* haptics = nullptr;
    SettingsToggleButton* none = nullptr;
};

TEST_F(SettingsTest, AFreshRecordShowsBothSettingsOn) {
    EXPECT_TRUE(sound->isOn);
    EXPECT_EQ(sound->toggleImage->sprite, "On");
    EXPECT_TRUE(haptics->isOn);
    EXPECT_EQ(haptics->toggleImage->sprite, "On");
}

// Checks the player after each press with no frame in between, so a press has to reach it at once.
// After the second press the player, the saved state and the picture must agree again.
TEST_F(SettingsTest, PressingSoundTwiceLeavesItOnSavedAndShown) {
    sound->ToggleSetting();
    EXPECT_EQ(sound->toggleImage->sprite, "Off");
    EXPECT_FALSE(SoundEffectPlayer::Instance->soundEnabled());
    sound->ToggleSetting();
    EXPECT_TRUE(SoundEffectPlayer::Instance->soundEnabled());
    EXPECT_TRUE(SaveManager::Instance->state.isSoundsOn);
    EXPECT_EQ(sound->toggleImage->sprite, "On");
}

TEST_F(SettingsTest, TheHapticOfAPressIsFeltWhenSwitchingOffNotWhenSwitchingOn) {
    // Drops pulses recorded before the first press, so the counts below belong to the presses
    // alone.
    platform->haptics.Clear();
    haptics->ToggleSetting();  // off: the pulse comes before the switch
    EXPECT_EQ(platform->haptics.pulses().size(), 1u);
    haptics->ToggleSetting();  // on: the pulse is asked for while still off
    EXPECT_EQ(platform->haptics.pulses().size(), 1u);
    EXPECT_TRUE(SaveManager::Instance->state.isHapticOn);
}

TEST_F(SettingsTest, ANoneToggleFlipsOnlyItsPictureButStillGivesTheHaptic) {
    platform->haptics.Clear();
    none->ToggleSetting();
    EXPECT_EQ(none->toggleImage->sprite, "On");  // it started off: a fresh button's idea
    none->ToggleSetting();
    EXPECT_EQ(none->toggleImage->sprite, "Off");
    // One pulse for each press, because the vibration setting stays on throughout. In the test
    // above the second press is silent, as the first had switched vibration off.
    EXPECT_EQ(platform->haptics.pulses().size(), 2u);
    EXPECT_TRUE(SaveManager::Instance->state.isSoundsOn);
    EXPECT_TRUE(SaveManager::Instance->state.isHapticOn);
}

TEST(SetPanelBounds, APanelCoversExactlyTheSafeArea) {
    Engine engine;
    InstallHeadlessPlatform(engine);
    // Set before the scene loads, so the panel finds this screen from its first frame on.
    Screen::SetSize(1000, 2000);
    Screen::SetSafeArea({0, 100, 1000, 1800});
    RectTransform* panel = nullptr;
    engine.SetBuildList({{"UI", [&] {
                              SceneObject& canvas = SceneObject::Create("Canvas");
                              canvas.AddComponent<Canvas>();
                              SceneObject& o = SceneObject::Create("Panel", &canvas);
                              panel = &o.AddComponent<RectTransform>();
                              o.AddComponent<SetPanelBounds>();
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(2);
    // The anchors are the safe area as fractions of the screen: the bottom is 100 / 2000 = 0.05
    // and the top is (100 + 1800) / 2000 = 0.95. The full width gives 0 and 1.
    EXPECT_EQ(panel->anchorMin(), Vec2(0, 0.05f));
    EXPECT_EQ(panel->anchorMax(), Vec2(1, 0.95f));
    // 0.05 of 2000 is 100 again, so the panel's edge falls exactly on the edge of the safe area.
    EXPECT_EQ(panel->screenRect().y, 100.0f);
    // Screen's values are static and outlast this engine; left as they are, they would reach later
    // tests in the same process.
    Screen::ResetToDefaults();
}

// Receives the by-name message of a click.
class Counter final : public Component {
    TL_COMPONENT(Counter)
    int count = 0;
    void Count() { ++count; }
};
// Registers the message while statics are initialised, before a test runs, so that the name
// "Count" leads to Counter::Count. The comma expression drops the result of the call and yields
// true; the constant exists for that side effect and nothing reads it.
[[maybe_unused]] const bool kCounterMessage =
    (MessageRegistry::Register<Counter>("Count", &Counter::Count), true);

TEST(FireEventOnClick, APressOnItsElementSendsTheMessage) {
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    Counter* counter = nullptr;
    engine.SetBuildList({{"UI", [&] {
                              // The target lies outside the canvas and is not the button, so the
                              // click has to find it through gO.
                              counter = &SceneObject::Create("Target").AddComponent<Counter>();
                              SceneObject& canvas = SceneObject::Create("Canvas");
                              canvas.AddComponent<Canvas>();
                              SceneObject& b = SceneObject::Create("Button", &canvas);
                              b.AddComponent<RectTransform>().SetSizeDelta({200, 200});
                              b.AddComponent<Image>();
                              FireEventOnClick& f = b.AddComponent<FireEventOnClick>();
                              f.gO = &counter->sceneObject();
                              f.messageToSend = "Count";
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    platform.input.TouchDown(1, {270, 480}).Wait().TouchUp(1, {270, 480});
    // Plays the press alone, since Wait() puts the release one frame later. A count of 1 here
    // cannot come from the release.
    engine.RunFrames(1);
    EXPECT_EQ(counter->count, 1) << "on the press, not the release";
    // Lets the release through. If it sent a second message, the last check would find 2.
    engine.RunFrames(2);
    platform.input.TouchDown(1, {10, 10}).Wait().TouchUp(1, {10, 10});
    engine.RunFrames(2);
    EXPECT_EQ(counter->count, 1) << "a press beside it sends nothing";
}

TEST(PlayKestorAnimationOnEnable, APanelPlaysItsTweenAgainFromTheStartEachTimeItIsShown) {
    Engine engine;
    InstallHeadlessPlatform(engine);
    SceneObject* card = nullptr;
    engine.SetBuildList({{"UI", [&] {
                              card = &SceneObject::Create("Card");
                              // The scale each replay has to start from; the tween takes it to 1.
                              card->SetLocalScale({0.5f, 0.5f, 1});
                              TweenAnimation& t = card->AddComponent<TweenAnimation>();
                              t.kind = TweenAnimation::Kind::Scale;
                              t.endValue = {1, 1, 1};
                              t.duration = 0.25f;
                              // Leaves the start to PlayKestorAnimationOnEnable, so what the test
                              // sees is that component's doing.
                              t.autoPlay = false;
                              // Lets the tween advance while the time scale is zero, as the last
                              // part of the test requires.
                              t.unscaledTime = true;
                              card->AddComponent<PlayKestorAnimationOnEnable>();
                          }}});
    engine.LoadScene(0);
    // 30 frames are half a second, twice the tween's duration, so it has ended at full scale.
    engine.RunFrames(30);
    EXPECT_NEAR(card->localScale().x, 1.0f, 1e-4f);
    card->SetActive(false);
    engine.RunFrames(1);
    card->SetActive(true);
    engine.RunFrames(1);
    // One frame into a tween of about 15, the scale is still near 0.5. Without a restart it would
    // have stayed at 1.
    EXPECT_LT(card->localScale().x, 0.7f);
    // Even with the game clock stopped, as under the tap-to-start panel.
    Time::SetTimeScale(0.0f);
    // The replay had run for one frame when the clock stopped, so the rest of it is played on
    // unscaled time.
    engine.RunFrames(30);
    EXPECT_NEAR(card->localScale().x, 1.0f, 1e-4f);
}

}  // namespace
