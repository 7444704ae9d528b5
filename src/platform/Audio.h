#pragma once
// Sound: clips, the audio source component that plays them as overlapping one-shots, and the
// AudioService that owns the clip library and the device (an AudioBackend).
//
// Clips are synthesized at start-up (platform/audio/Synth.h), so there are no sound files: the
// library holds them by name, and content refers to them by that name. Playback is fire and
// forget; every one-shot gets its own voice and overlaps whatever is still playing.
//
//     AudioSource& source = object.AddComponent<AudioSource>();
//     source.PlayOneShot(*AudioService::Find()->GetClip(GameSounds::RailGather));

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

// Mono PCM samples in -1..1.
class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return _name; }
    int sampleRate() const { return _sampleRate; }
    const std::vector<float>& samples() const { return _samples; }
    float length() const;
    // Unique per clip for the process; backends key their converted copies by it.
    unsigned id() const { return _id; }

private:
    std::string _name;
    int _sampleRate;
    std::vector<float> _samples;
    unsigned _id;
};

// The device: plays one-shots. Implementations must not allocate for a clip they were given in
// Preload.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Prepares a clip for playing (conversion to the device format); called at install.
    virtual void Preload(const AudioClip&) {}
    // Starts the clip on a voice of its own; volume 0..1.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    virtual void StopAll() = 0;
    // Voices still sounding.
    virtual int voicesPlaying() const = 0;
};

// No device: plays nothing.
class SilentAudio final : public AudioBackend {
public:
    void PlayOneShot(const AudioClip&, float) override {}
    void StopAll() override {}
    int voicesPlaying() const override { return 0; }
};

class AudioService final : public EngineService {
public:
    explicit AudioService(std::unique_ptr<AudioBackend> backend);

    // The service of the running engine, or null when none is installed.
    static AudioService* Find();

    // --- the clip library
    // Adds or replaces the clip of that name and prepares it on the device.
    void AddClip(std::shared_ptr<const AudioClip> clip);
    // Null when no clip has that name.
    std::shared_ptr<const AudioClip> GetClip(std::string_view name) const;
    const std::vector<std::shared_ptr<const AudioClip>>& clips() const { return _clips; }

    // --- playback
    // Plays at `volume` times the master volume, unless muted.
    void PlayOneShot(const AudioClip& clip, float volume);
    void StopAll() { _backend->StopAll(); }
    float masterVolume() const { return _masterVolume; }
    void SetMasterVolume(float volume);
    bool muted() const { return _muted; }
    void SetMuted(bool muted);

    AudioBackend& backend() { return *_backend; }

private:
    std::unique_ptr<AudioBackend> _backend;
    std::vector<std::shared_ptr<const AudioClip>> _clips;
    float _masterVolume = 1.0f;
    bool _muted = false;
};

// A sound emitter on a scene object. Sounds are not positional: the game is heard as a phone
// plays it, the same from everywhere.
class AudioSource final : public Component {
    TL_COMPONENT(AudioSource)

    // --- designer settings
    float volume = 1.0f;  // 0..1
    bool mute = false;    // a muted source plays nothing

    // Starts `clip` at `volumeScale` times this source's volume; overlaps earlier one-shots.
    // Does nothing while the source is muted or not active and enabled.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.0f);

    TL_FIELDS(AudioSource, t) {
        t.Field("volume", &AudioSource::volume).Range(0, 1);
        t.Field("mute", &AudioSource::mute);
    }
};

// Adds the audio service with `backend` (SilentAudio when null), fills its library with the
// game's synthesized clips and returns it.
AudioService& InstallAudio(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
