/*
 * Logs one-shots with their start time and length, and works out from that log how many would be
 * sounding at a given real time.
 */
#include "platform/headless/HeadlessAudio.h"

void HeadlessAudio::PlayOneShot(const AudioClip& clip, float volume) {
    _played.push_back(
        {clip.name(), Time::frameCount(), volume, Time::realtimeAsDouble(), clip.length()});
}

void HeadlessAudio::StopAll() {
    _stoppedAt = Time::realtimeAsDouble();
}

int HeadlessAudio::VoicesPlayingAt(double realTime) const {
    int count = 0;
    for (const Played& p : _played) {
        const bool started = p.realTime <= realTime;
        // A stop silences only voices started by then: with start 1, stop 2 and length 3, the
        // voice counts at 1.5 but not at 2.5.
        const bool cutOff = _stoppedAt >= p.realTime && _stoppedAt <= realTime;
        if (started && !cutOff && realTime < p.realTime + p.length)
            ++count;
    }
    return count;
}

HeadlessAudio& InstallHeadlessAudio(Engine& engine) {
    auto backend = std::make_unique<HeadlessAudio>();
    HeadlessAudio& ref = *backend;
    InstallAudio(engine, std::move(backend));
    return ref;
}
