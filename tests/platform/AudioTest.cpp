/*
 * Checks audio at three levels: what an AudioSource asks for, what the synthesizer produces, and
 * whether the SDL mixer can play it. The source tests run a scene on a headless backend that
 * records each accepted one-shot with its clip, frame and final volume, so they need no device.
 * The synthesizer tests inspect raw samples, and the SDL tests choose a driver through an
 * environment variable, which has to be set before the backend is installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/Synth.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/sdl/SdlAudio.h"

namespace {

// A level with one sound emitter; the test reaches it through `source`.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = &InstallHeadlessAudio(engine);
        engine.SetBuildList({{"Level", [this] {
                                  // Runs when the scene is built, so `source` stays null until
                                  // SetUp has loaded scene 0.
                                  source =
                                      &SceneObject::Create("Sounds").AddComponent<AudioSource>();
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        gather = AudioService::Find()->GetClip(GameSounds::RailGather);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `gather` without checking it again.
        ASSERT_NE(gather, nullptr);
    }

    // Declared first and so destroyed last; the two raw pointers below refer to objects this
    // fixture does not own.
    Engine engine;
    HeadlessAudio* audio = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> gather;
};

TEST_F(AudioSourceTest, OneShotsOverlapAndAreRecorded) {
    source->volume = 0.5f;
    source->PlayOneShot(gather);
    engine.RunFrames(2);  // well inside the clip's length
    source->PlayOneShot(gather, 0.8f);

    ASSERT_EQ(audio->played().size(), 2u);
    EXPECT_EQ(audio->played()[0].clip, GameSounds::RailGather);
    // The recorded frame numbers differ by exactly the two frames run between the calls.
    EXPECT_EQ(audio->played()[1].frame, audio->played()[0].frame + 2);
    EXPECT_FLOAT_EQ(audio->played()[0].volume, 0.5f);
    // The source's volume and the call's scale multiply: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(audio->played()[1].volume, 0.4f);
    EXPECT_EQ(audio->voicesPlaying(), 2);

    engine.RunFrames(60);
    EXPECT_EQ(audio->voicesPlaying(), 0);
}

TEST_F(AudioSourceTest, MutedOrInactiveSourcesPlayNothing) {
    source->mute = true;
    source->PlayOneShot(gather);
    // Each way of silencing is undone before the next one is tried, so every refused call has a
    // single cause.
    source->mute = false;
    source->sceneObject().SetActive(false);
    source->PlayOneShot(gather);
    source->sceneObject().SetActive(true);
    AudioService::Find()->SetMuted(true);
    source->PlayOneShot(gather);
    EXPECT_TRUE(audio->played().empty());

    AudioService::Find()->SetMuted(false);
    source->PlayOneShot(gather);
    // Exactly one entry shows that the three refused calls were dropped, not held back until sound
    // was allowed again.
    EXPECT_EQ(audio->played().size(), 1u);
}

TEST_F(AudioSourceTest, MasterVolumeScalesAndVolumesClamp) {
    AudioService::Find()->SetMasterVolume(0.5f);
    source->volume = 3.0f;
    source->PlayOneShot(gather, 1.0f);
    source->volume = 1.0f;
    source->PlayOneShot(gather, -2.0f);
    ASSERT_EQ(audio->played().size(), 2u);
    // 3.0 is limited to 1 before the master volume applies, giving 1 * 0.5 = 0.5. Limiting only
    // the final product would turn 1.5 into 1.0.
    EXPECT_FLOAT_EQ(audio->played()[0].volume, 0.5f);
    // A negative scale ends at 0, yet the call still counts as played.
    EXPECT_FLOAT_EQ(audio->played()[1].volume, 0.0f);
}

TEST_F(AudioSourceTest, MissingClipLogsAndPlaysNothing) {
    LogCapture log;
    source->PlayOneShot(std::shared_ptr<const AudioClip>());
    EXPECT_TRUE(audio->played().empty());
    EXPECT_EQ(log.CountContaining("PlayOneShot without a clip"), 1);
}

TEST(Synth, GameClipsAreShortAudibleAndInRange) {
    const char* names[] = {GameSounds::RailGather,     GameSounds::RailToCart,
                           GameSounds::RailSet,        GameSounds::MultiplierGate,
                           GameSounds::LevelCompleted, GameSounds::LevelFailed};
    const auto& clips = Synth::GameClips();
    // Must be fatal, because the loop indexes `names` by clip position; the two lists also have to
    // keep the same order.
    ASSERT_EQ(clips.size(), std::size(names));
    for (size_t i = 0; i < clips.size(); ++i) {
        const AudioClip& clip = *clips[i];
        SCOPED_TRACE(clip.name());
        EXPECT_EQ(clip.name(), names[i]);
        EXPECT_GT(clip.length(), 0.02f);
        EXPECT_LT(clip.length(), 1.5f);
        float peak = 0.0f;
        for (float s : clip.samples()) {
            // std::max(peak, NaN) returns peak, so a NaN sample would slip past the range checks
            // below.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.5f);  // normalized, so not near-silent
        // Enveloped: it ends quietly instead of with a click.
        EXPECT_LT(std::fabs(clip.samples().back()), 0.05f);
    }
}

TEST(Synth, BuilderNormalizesOverlappingNotes) {
    // Three full-scale notes at once would reach 3 without normalizing.
    auto clip = Synth::ClipBuilder("Loud")
                    .Add({.wave = Synth::Wave::Square, .duration = 0.2f})
                    .Add({.wave = Synth::Wave::Square, .duration = 0.2f})
                    .Add({.wave = Synth::Wave::Saw, .duration = 0.2f, .frequency = 330})
                    .Build(1.0f);
    ASSERT_FALSE(clip->samples().empty());
    float peak = 0.0f;
    for (float s : clip->samples())
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 1.0f, 1e-5f);
}

// The real mixer on SDL's dummy driver: no sound card needed, the mixing thread still runs.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // Also clears the invalid driver name that one test sets, so later tests in this process do
    // not inherit it.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioTest, OpensWithTheDummyDriverAndOverlapsOneShots) {
    Engine engine;
    LogCapture log;
    AudioService& service = InstallSdlAudio(engine);
    ASSERT_TRUE(IsSdlAudioOpen(service.backend())) << ::testing::PrintToString(log.lines());
    // Long enough that both are still sounding when counted.
    auto tone = Synth::ClipBuilder("Tone")
                    .Add({.duration = 3.0f, .frequency = 440, .release = 0.1f})
                    .Build();
    service.PlayOneShot(*tone, 1.0f);
    service.PlayOneShot(*tone, 0.5f);
    service.PlayOneShot(*service.GetClip(GameSounds::RailSet), 1.0f);
    // Three sounds were started, but the mixing thread may already have finished the short clip,
    // so only the two long tones are certain.
    EXPECT_GE(service.backend().voicesPlaying(), 2);
    service.StopAll();
    EXPECT_EQ(service.backend().voicesPlaying(), 0);
    EXPECT_EQ(log.CountContaining("Audio:"), 0) << ::testing::PrintToString(log.lines());
}

TEST_F(SdlAudioTest, NoDeviceRunsSilentWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    LogCapture log;
    AudioService& service = InstallSdlAudio(engine);
    EXPECT_FALSE(IsSdlAudioOpen(service.backend()));
    service.PlayOneShot(*service.GetClip(GameSounds::RailGather), 1.0f);
    EXPECT_EQ(service.backend().voicesPlaying(), 0);
    EXPECT_EQ(log.CountContaining("the game runs silent"), 1);
    // The play request after the failed open must add no log line of its own.
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
