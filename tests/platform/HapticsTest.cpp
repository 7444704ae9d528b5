/*
 * Checks what the haptics service passes to its device. The fixture installs a headless backend
 * that records pulses, and the tests play through the service and then read the recorded list.
 * Running engine frames moves time on, which is what ends a continuous pulse. A last test uses the
 * desktop installation, where pulses go nowhere.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/headless/HeadlessHaptics.h"

namespace {

using Kind = HeadlessHaptics::Kind;

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = &InstallHeadlessHaptics(engine);
        haptics = HapticsService::Find();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // haptics without a null check.
        ASSERT_NE(haptics, nullptr);
    }
    Engine engine;
    HeadlessHaptics* device = nullptr;
    HapticsService* haptics = nullptr;
};

TEST_F(HapticsTest, PresetsPlayTheirIntensities) {
    struct Case {
        HapticType type;
        float intensity;
        float sharpness;
    };
    const Case cases[] = {
        {HapticType::LightImpact, 0.4f, 0.4f},
        {HapticType::MediumImpact, 0.7f, 0.5f},
        {HapticType::HeavyImpact, 1.0f, 0.6f},
        {HapticType::SoftImpact, 0.5f, 0.1f},
    };
    for (const Case& c : cases)
        haptics->PlayPreset(c.type);
    // Guards the indexing below, which pairs pulse i with case i.
    ASSERT_EQ(device->pulses().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(device->pulses()[i].kind, Kind::Transient);
        EXPECT_FLOAT_EQ(device->pulses()[i].intensity, cases[i].intensity);
        EXPECT_FLOAT_EQ(device->pulses()[i].sharpness, cases[i].sharpness);
    }
    // Heavier presets are felt harder.
    EXPECT_LT(HapticsService::PresetOf(HapticType::LightImpact).intensity,
              HapticsService::PresetOf(HapticType::MediumImpact).intensity);
    EXPECT_LT(HapticsService::PresetOf(HapticType::MediumImpact).intensity,
              HapticsService::PresetOf(HapticType::HeavyImpact).intensity);
}

// A frame is 1/60 s, so 0.3 s is 18 frames: after 12 the pulse still runs, after 24 (0.4 s) it has
// ended.
TEST_F(HapticsTest, ContinuousPulseRunsForItsDurationInRealTime) {
    engine.SetTimeScale(0.0f);  // a paused game still feels the pulse end on time
    haptics->PlayContinuous(0.55f, 0.75f, 0.3f);
    ASSERT_EQ(device->pulses().size(), 1u);
    EXPECT_EQ(device->pulses()[0].kind, Kind::Continuous);
    EXPECT_FLOAT_EQ(device->pulses()[0].seconds, 0.3f);
    engine.RunFrames(12);  // 0.2 s
    EXPECT_TRUE(haptics->isContinuousPlaying());
    engine.RunFrames(12);
    EXPECT_FALSE(haptics->isContinuousPlaying());
}

// Three frames are 0.05 s of a 0.4 s pulse, so it is still running and a Stop follows it: two
// entries. The three calls made while off add none and are not replayed later, so the next preset
// is the third.
TEST_F(HapticsTest, SwitchingOffStopsARunningPulseAndDropsNewOnes) {
    haptics->PlayContinuous(0.8f, 0.28f, 0.4f);
    engine.RunFrames(3);
    haptics->SetHapticsEnabled(false);
    EXPECT_FALSE(haptics->isContinuousPlaying());
    ASSERT_EQ(device->pulses().size(), 2u);
    EXPECT_EQ(device->pulses()[1].kind, Kind::Stop);

    haptics->PlayPreset(HapticType::HeavyImpact);
    haptics->PlayTransient(1.0f, 1.0f);
    haptics->PlayContinuous(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(device->pulses().size(), 2u);
    EXPECT_FALSE(haptics->isContinuousPlaying());

    haptics->SetHapticsEnabled(true);
    haptics->PlayPreset(HapticType::LightImpact);
    EXPECT_EQ(device->pulses().size(), 3u);
}

// The 0.1 s pulse ends by itself well within 30 frames (0.5 s), so its start stays the only entry.
TEST_F(HapticsTest, SwitchingOffWithNothingRunningSendsNoStop) {
    haptics->PlayContinuous(0.5f, 0.5f, 0.1f);
    engine.RunFrames(30);
    haptics->SetHapticsEnabled(false);
    EXPECT_EQ(device->pulses().size(), 1u);
}

TEST_F(HapticsTest, ValuesAreClampedToTheUnitRange) {
    haptics->PlayTransient(1.7f, -0.2f);
    // NaN needs care because it compares false with both bounds and would slip through a plain
    // clamp; it must become 0. A negative duration becomes 0 too, and the pulse is still sent.
    haptics->PlayContinuous(std::nanf(""), 2.0f, -1.0f);
    ASSERT_EQ(device->pulses().size(), 2u);
    EXPECT_FLOAT_EQ(device->pulses()[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(device->pulses()[0].sharpness, 0.0f);
    EXPECT_FLOAT_EQ(device->pulses()[1].intensity, 0.0f);
    EXPECT_FLOAT_EQ(device->pulses()[1].sharpness, 1.0f);
    EXPECT_FLOAT_EQ(device->pulses()[1].seconds, 0.0f);
}

// Stays outside the fixture, whose SetUp would install the recording backend instead.
TEST(Haptics, DesktopDropsPulses) {
    Engine engine;
    HapticsService& haptics = InstallHaptics(engine);
    EXPECT_NE(dynamic_cast<NoHaptics*>(&haptics.backend()), nullptr);
    haptics.PlayPreset(HapticType::HeavyImpact);  // nothing to observe but that it is harmless
    haptics.PlayContinuous(1.0f, 1.0f, 0.5f);
    haptics.SetHapticsEnabled(false);
    EXPECT_FALSE(haptics.isContinuousPlaying());
}

}  // namespace
