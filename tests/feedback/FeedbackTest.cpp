// Sound effects and haptics: what plays, what the switches do, and the singletons' duplicates.
#include <gtest/gtest.h>

#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "levels/SaveManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {

class FeedbackTest : public ::testing::Test {
protected:
    // The platform and the in-memory prefs store go in before the scene is loaded, so the
    // components find both when they start. The scene's builder is what fills sound and vibration.
    // After the one frame at the end every test begins with both managers set up and nothing
    // played or pulsed.
    FeedbackTest() {
        platform.emplace(InstallHeadlessPlatform(engine));
        InstallMemoryPrefsStore(engine);
        engine.SetBuildList(
            {{"Level", [this] {
                  // Sound and vibration switches are checked through SaveManager::Instance, so the
                  // scene needs a save object, and it is created ahead of the two managers.
                  SceneObject::Create("Save").AddComponent<SaveManager>();
                  SceneObject& o = SceneObject::Create("Sound");
                  o.AddComponent<AudioSource>();
                  sound = &o.AddComponent<SoundEffectPlayer>();
                  // Three different clip names let a test tell from the recorded plays which
                  // effect was asked for.
                  sound->railGatherSound = "RailGather";
                  sound->railSetSound = "RailSet";
                  sound->railToCartSound = "RailToCart";
                  vibration = &SceneObject::Create("Vibration").AddComponent<VibrationManager>();
              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    HeadlessAudio& audio() { return platform->audio; }
    HeadlessHaptics& haptics() { return platform->haptics; }

    Engine engine;
    // Optional because it can only be made from the finished engine, in the constructor's body.
    // Being declared after engine, it is also destroyed before it.
    std::optional<HeadlessPlatform> platform;
    SoundEffectPlayer* sound = nullptr;
    VibrationManager* vibration = nullptr;
};

TEST_F(FeedbackTest, EachEffectPlaysItsOwnClipAndTwoQuickGathersOverlap) {
    sound->PlayRailGatherSound();
    sound->PlayRailGatherSound();
    sound->PlayRailToCartSound();
    sound->PlayRailSetSound();
    ASSERT_EQ(audio().played().size(), 4u);
    EXPECT_EQ(audio().played()[0].clip, "RailGather");
    EXPECT_EQ(audio().played()[2].clip, "RailToCart");
    EXPECT_EQ(audio().played()[3].clip, "RailSet");
    // No frame runs between the four calls, so a second voice still sounding shows that a new
    // effect does not cut off the one before. The check is a lower bound and leaves the exact
    // number of voices open.
    EXPECT_GE(audio().voicesPlaying(), 2);
}

TEST_F(FeedbackTest, SoundSwitchedOffIsSilentAndBackOnIsHeardAtOnceAndBothAreSaved) {
    LogCapture log;
    sound->ToggleSounds();
    EXPECT_TRUE(log.Contains("sound state False"));
    EXPECT_FALSE(SaveManager::Instance->state.isSoundsOn);
    sound->PlayRailGatherSound();
    sound->PlayRailSetSound();
    EXPECT_TRUE(audio().played().empty());
    sound->ToggleSounds();
    EXPECT_TRUE(log.Contains("sound state True"));
    sound->PlayRailGatherSound();
    // The list was never cleared, so a count of 1 also proves that the two calls made while muted
    // were dropped and not held back for later.
    EXPECT_EQ(audio().played().size(), 1u);
    EXPECT_TRUE(SaveManager::Instance->state.isSoundsOn);
}

TEST_F(FeedbackTest, HapticsOffAreDroppedByTheServiceWhichTheManagerTells) {
    vibration->Haptic(HapticType::LightImpact);
    vibration->ContinuousHaptic(0.55f, 0.75f, 0.3f);
    ASSERT_EQ(haptics().pulses().size(), 2u);
    // Exact float comparison works because the duration is the same literal that was passed in,
    // handed on without arithmetic.
    EXPECT_EQ(haptics().pulses()[1].seconds, 0.3f);
    LogCapture log;
    vibration->ToggleHaptics();
    EXPECT_TRUE(log.Contains("haptic state False"));
    EXPECT_FALSE(SaveManager::Instance->state.isHapticOn);
    EXPECT_FALSE(HapticsService::Find()->hapticsEnabled());
    // Without this the two pulses from before the switch would still be in the list and the check
    // for silence would fail.
    haptics().Clear();
    vibration->Haptic(HapticType::HeavyImpact);
    vibration->TransientHaptic(1.0f, 1.0f);
    EXPECT_TRUE(haptics().pulses().empty());
}

// The two singletons clean up differently. A second sound player removes just itself and leaves
// its object and AudioSource, while a second vibration manager takes its whole object with it. In
// both cases the first instance stays in charge.
TEST_F(FeedbackTest, DuplicatesLoseTheirComponentOrTheirWholeObject) {
    LogCapture log;
    SceneObject& soundObject = SceneObject::Create("Sound2");
    soundObject.AddComponent<AudioSource>();
    soundObject.AddComponent<SoundEffectPlayer>();
    SceneObject& vibrationObject = SceneObject::Create("Vibration2");
    // Taken while the object is still alive, because the plain reference must not be used once the
    // object is destroyed. The Ref can still be asked afterwards, and it then tests false.
    const Ref<SceneObject> vibration2 = &vibrationObject;
    vibrationObject.AddComponent<VibrationManager>();
    engine.RunFrames(1);
    EXPECT_TRUE(soundObject.alive());
    EXPECT_EQ(soundObject.GetComponent<SoundEffectPlayer>(), nullptr);
    EXPECT_NE(soundObject.GetComponent<AudioSource>(), nullptr);
    EXPECT_FALSE(vibration2);
    EXPECT_TRUE(log.Contains("Duplicate of Vibration2"));
    EXPECT_EQ(SoundEffectPlayer::Instance.get(), sound);
    EXPECT_EQ(VibrationManager::Instance.get(), vibration);
}

}  // namespace
