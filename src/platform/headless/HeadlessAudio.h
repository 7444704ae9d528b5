#pragma once
// Audio for tests and the simulator: records every one-shot instead of playing it. A voice
// "sounds" for the clip's length of real time, so overlapping one-shots can be checked.

#include <string>
#include <vector>

#include "platform/Audio.h"

class HeadlessAudio final : public AudioBackend {
public:
    struct Played {
        std::string clip;
        int frame;
        float volume;
        double realTime;  // when it started
        float length;     // seconds
    };

    void PlayOneShot(const AudioClip& clip, float volume) override;
    void StopAll() override;
    int voicesPlaying() const override { return VoicesPlayingAt(Time::realtimeAsDouble()); }

    const std::vector<Played>& played() const { return _played; }
    int VoicesPlayingAt(double realTime) const;
    void Clear() { _played.clear(); }

private:
    std::vector<Played> _played;
    double _stoppedAt = -1.0;
};

// Installs the audio service with a recording backend and returns the backend.
HeadlessAudio& InstallHeadlessAudio(Engine& engine);
