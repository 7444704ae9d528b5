/*
 * Carries a sound request from a source component through the engine's audio service to the device
 * backend. The source applies its own mute, enabled state and volume, then the service applies the
 * global mute and master volume. Clips are prepared on the backend when they join the library,
 * ahead of being played from it.
 */
#include "platform/Audio.h"

#include <atomic>
#include <cmath>

#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/audio/Synth.h"

namespace {
std::atomic<unsigned> g_nextClipId{1};

// NaN and both infinities become silence; other values are clamped to 0..1.
float Volume(float v) {
    return std::isfinite(v) ? MathF::Clamp01(v) : 0.0f;
}
}  // namespace

// A rate of zero or less falls back to 44100, so length() never divides by zero.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : _name(std::move(name)),
      _sampleRate(sampleRate > 0 ? sampleRate : 44100),
      _samples(std::move(samples)),
      _id(g_nextClipId++) {}

float AudioClip::length() const {
    return static_cast<float>(_samples.size()) / static_cast<float>(_sampleRate);
}

// --- service

AudioService::AudioService(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<SilentAudio>()) {}

AudioService* AudioService::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetService<AudioService>() : nullptr;
}

void AudioService::AddClip(std::shared_ptr<const AudioClip> clip) {
    if (!clip)
        return;
    _backend->Preload(*clip);
    for (auto& existing : _clips) {
        if (existing->name() == clip->name()) {
            // Replacing in place keeps the clip's position in the list and its name unique.
            existing = std::move(clip);
            return;
        }
    }
    _clips.push_back(std::move(clip));
}

std::shared_ptr<const AudioClip> AudioService::GetClip(std::string_view name) const {
    for (const auto& clip : _clips) {
        if (clip->name() == name)
            return clip;
    }
    return nullptr;
}

void AudioService::PlayOneShot(const AudioClip& clip, float volume) {
    if (_muted)
        return;
    // The master volume is read once, at the start, so changing it later affects only new
    // one-shots.
    _backend->PlayOneShot(clip, Volume(volume) * _masterVolume);
}

void AudioService::SetMasterVolume(float volume) {
    _masterVolume = Volume(volume);
}

void AudioService::SetMuted(bool muted) {
    _muted = muted;
    // Muting also cuts voices already sounding; unmuting does not bring them back.
    if (muted)
        _backend->StopAll();
}

AudioService& InstallAudio(Engine& engine, std::unique_ptr<AudioBackend> backend) {
    AudioService& service = engine.AddService<AudioService>(std::move(backend));
    for (const auto& clip : Synth::GameClips())
        service.AddClip(clip);
    return service;
}

// --- source

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (mute || !isActiveAndEnabled())
        return;
    AudioService* service = AudioService::Find();
    if (service == nullptr) {
        // Shared by all sources, so the warning appears once per process and not on every dropped
        // sound.
        static bool warned = false;
        if (!warned)
            Log::Warning("AudioSource: no audio service is installed; sounds are dropped");
        warned = true;
        return;
    }
    // Each factor is clamped before multiplying: volume 0.5 with scale 2 gives 0.5, not 1.
    service->PlayOneShot(clip, Volume(volume) * Volume(volumeScale));
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Log::Warningf("AudioSource on {}: PlayOneShot without a clip", sceneObject().path());
        return;
    }
    PlayOneShot(*clip, volumeScale);
}
