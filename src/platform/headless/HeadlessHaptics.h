#pragma once
// Haptics for tests and the simulator: records every pulse that reached the device.

#include <vector>

#include "platform/Haptics.h"

class HeadlessHaptics final : public HapticsBackend {
public:
    enum class Kind { Transient, Continuous, Stop };
    struct Pulse {
        Kind kind;
        float intensity;
        float sharpness;
        float seconds;  // continuous pulses only
        int frame;
        double realTime;
    };

    void PlayTransient(float intensity, float sharpness) override;
    void PlayContinuous(float intensity, float sharpness, float seconds) override;
    void StopContinuous() override;

    const std::vector<Pulse>& pulses() const { return _pulses; }
    void Clear() { _pulses.clear(); }

private:
    void Record(Kind kind, float intensity, float sharpness, float seconds);
    std::vector<Pulse> _pulses;
};

// Installs the haptics service with a recording backend and returns the backend.
HeadlessHaptics& InstallHeadlessHaptics(Engine& engine);
