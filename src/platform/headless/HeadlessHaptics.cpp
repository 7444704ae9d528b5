/*
 * Turns each haptics call into one log entry stamped with frame and real time; stops are logged
 * too, so the order of calls can be read back.
 */
#include "platform/headless/HeadlessHaptics.h"

void HeadlessHaptics::PlayTransient(float intensity, float sharpness) {
    Record(Kind::Transient, intensity, sharpness, 0.0f);
}

void HeadlessHaptics::PlayContinuous(float intensity, float sharpness, float seconds) {
    Record(Kind::Continuous, intensity, sharpness, seconds);
}

void HeadlessHaptics::StopContinuous() {
    Record(Kind::Stop, 0.0f, 0.0f, 0.0f);
}

void HeadlessHaptics::Record(Kind kind, float intensity, float sharpness, float seconds) {
    _pulses.push_back(
        {kind, intensity, sharpness, seconds, Time::frameCount(), Time::realtimeAsDouble()});
}

HeadlessHaptics& InstallHeadlessHaptics(Engine& engine) {
    auto backend = std::make_unique<HeadlessHaptics>();
    // Taken before the move, which empties the pointer but leaves the object at its address.
    HeadlessHaptics& ref = *backend;
    InstallHaptics(engine, std::move(backend));
    return ref;
}
