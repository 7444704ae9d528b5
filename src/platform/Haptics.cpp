/*
 * Gates pulses on the switch, cleans their values and hands them to the backend. Presets take the
 * same path as transient taps, so both checks cover them too. A continuous pulse is tracked only
 * by its expected end time, which the playing query and the stop call rely on instead of asking
 * the device.
 */
#include "platform/Haptics.h"

#include <cmath>

#include "platform/Math.h"

namespace {
// Non-finite values from a bad caller play as nothing rather than reaching the device.
float Unit(float v) {
    return std::isfinite(v) ? MathF::Clamp01(v) : 0.0f;
}
}  // namespace

// A null backend becomes NoHaptics, so the methods call _backend without a null check.
HapticsService::HapticsService(std::unique_ptr<HapticsBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<NoHaptics>()) {}

HapticsService* HapticsService::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetService<HapticsService>() : nullptr;
}

HapticsService::Preset HapticsService::PresetOf(HapticType type) {
    switch (type) {
        case HapticType::LightImpact:
            return {0.4f, 0.4f};
        case HapticType::MediumImpact:
            return {0.7f, 0.5f};
        case HapticType::HeavyImpact:
            return {1.0f, 0.6f};
        case HapticType::SoftImpact:
            return {0.5f, 0.1f};
    }
    // Values outside the enum play at zero strength.
    return {0.0f, 0.0f};
}

void HapticsService::PlayPreset(HapticType type) {
    const Preset p = PresetOf(type);
    PlayTransient(p.intensity, p.sharpness);
}

void HapticsService::PlayTransient(float intensity, float sharpness) {
    if (!_enabled)
        return;
    _backend->PlayTransient(Unit(intensity), Unit(sharpness));
}

void HapticsService::PlayContinuous(float intensity, float sharpness, float seconds) {
    if (!_enabled)
        return;
    // NaN, infinite and negative lengths become 0.
    const float duration = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    _backend->PlayContinuous(Unit(intensity), Unit(sharpness), duration);
    // Started at 10.0 for 0.5 seconds, a pulse counts as playing until 10.5.
    _continuousEndsAt = Time::realtimeAsDouble() + duration;
}

void HapticsService::StopContinuous() {
    // A pulse that has run out gets no backend stop call.
    if (!isContinuousPlaying())
        return;
    _backend->StopContinuous();
    _continuousEndsAt = -1.0;
}

bool HapticsService::isContinuousPlaying() const {
    return _continuousEndsAt > Time::realtimeAsDouble();
}

void HapticsService::SetHapticsEnabled(bool enabled) {
    if (!enabled)
        StopContinuous();
    _enabled = enabled;
}

HapticsService& InstallHaptics(Engine& engine, std::unique_ptr<HapticsBackend> backend) {
    return engine.AddService<HapticsService>(std::move(backend));
}
