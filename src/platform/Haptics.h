#pragma once
// Haptic feedback: preset impacts, transient taps and continuous pulses, behind one global
// on/off switch (the player's setting). HapticsService is an engine service that forwards what
// passes the switch to a HapticsBackend (the device); game code calls it through Find().
//
// Pulses run in real time: a continuous pulse lasts its duration whatever the time scale.

#include <memory>

#include "platform/Engine.h"

// The preset pulses the game asks for.
enum class HapticType { LightImpact, MediumImpact, HeavyImpact, SoftImpact };

// The device side: plays what the service lets through. Values are already clamped to 0..1.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void PlayTransient(float intensity, float sharpness) = 0;
    virtual void PlayContinuous(float intensity, float sharpness, float seconds) = 0;
    virtual void StopContinuous() = 0;
};

// A device without haptic hardware (a desktop): every pulse is dropped, with no fallback to a
// plain vibration or a game-controller rumble.
class NoHaptics final : public HapticsBackend {
public:
    void PlayTransient(float, float) override {}
    void PlayContinuous(float, float, float) override {}
    void StopContinuous() override {}
};

class HapticsService final : public EngineService {
public:
    struct Preset {
        float intensity;
        float sharpness;
    };

    explicit HapticsService(std::unique_ptr<HapticsBackend> backend);

    // The service of the running engine, or null when none is installed.
    static HapticsService* Find();

    // --- pulses (dropped while the switch is off)
    void PlayPreset(HapticType type);
    void PlayTransient(float intensity, float sharpness);
    // Replaces a continuous pulse that is still running.
    void PlayContinuous(float intensity, float sharpness, float seconds);
    void StopContinuous();
    bool isContinuousPlaying() const;

    // --- the global switch; turning it off also stops a running continuous pulse
    bool hapticsEnabled() const { return _enabled; }
    void SetHapticsEnabled(bool enabled);

    // The intensity and sharpness a preset plays with.
    static Preset PresetOf(HapticType type);
    HapticsBackend& backend() { return *_backend; }

private:
    std::unique_ptr<HapticsBackend> _backend;
    bool _enabled = true;
    double _continuousEndsAt = -1.0;  // real seconds
};

// Adds the haptics service with `backend` (NoHaptics when null) and returns it.
HapticsService& InstallHaptics(Engine& engine, std::unique_ptr<HapticsBackend> backend = nullptr);
