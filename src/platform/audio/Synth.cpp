/*
 * Renders short sound effects from lists of notes into mono sample buffers. A recipe function
 * hands its notes to a ClipBuilder; Build sizes one buffer by the latest note end, lets Render add
 * the notes into it one after another, then scales the sum to the wanted peak. Render gives a note
 * its own phase, filter and noise state, so notes do not influence one another before they are
 * summed. GameClips runs the recipes on its first call and keeps the clips.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Math.h"

namespace Synth {
namespace {

// A fixed generator, not the engine's: clips must sound the same whatever the game's seed.
struct NoiseSource {
    // Must not be zero: shifts and xors of zero give zero again, and the noise would be a
    // constant.
    uint32_t state = 0x9e3779b9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state divided by 2^31 lies in 0..2, so the result lies in -1..1; a state of
        // 2147483648 gives 0.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// `phase` counts cycles, not radians, and just its fraction matters. The triangle runs from -1 at
// 0 through 0 at 0.25 to 1 at 0.5 and back.
float Oscillator(Wave wave, double phase, NoiseSource& noise) {
    const double frac = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(frac * 2.0 * MathF::PI));
        case Wave::Triangle:
            return static_cast<float>(frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac);
        case Wave::Square:
            return frac < 0.5 ? 1.0f : -1.0f;
        case Wave::Saw:
            return static_cast<float>(2.0 * frac - 1.0);
        case Wave::Noise:
            return noise.Next();
    }
    return 0.0f;
}

// Moves by equal ratios in equal times: from 880 to 1480 the middle is about 1141, not 1180. An
// end of zero means no sweep.
float Sweep(float from, float to, float t) {
    if (to <= 0.0f || from <= 0.0f)
        return from;
    return from * std::pow(to / from, t);
}

float Envelope(const Note& n, float t) {
    if (t < 0.0f || t > n.duration)
        return 0.0f;
    const float attack = n.attack > 0.0f ? MathF::Clamp01(t / n.attack) : 1.0f;
    // Negative if the release is longer than the note; such a note begins inside its tail.
    const float tailStart = n.duration - n.release;
    float release = 1.0f;
    if (n.release > 0.0f && t > tailStart) {
        // Exponential tail that reaches silence exactly at the end of the note.
        const float k = (t - tailStart) / n.release;
        // Subtracting exp(-5) and dividing by what is left of 1 fits the curve to 1 at k = 0 and 0
        // at k = 1; halfway it is already down to about 0.076.
        release = (std::exp(-5.0f * k) - std::exp(-5.0f)) / (1.0f - std::exp(-5.0f));
    }
    return attack * release;
}

void Render(const Note& n, int sampleRate, std::vector<float>& out) {
    NoiseSource noise;
    const int first = static_cast<int>(n.start * static_cast<float>(sampleRate));
    const int count = static_cast<int>(n.duration * static_cast<float>(sampleRate));
    // Summed up sample by sample: with a sweeping frequency, frequency * t would give the wrong
    // pitch.
    double phase = 0.0;
    float filtered = 0.0f;
    const float dt = 1.0f / static_cast<float>(sampleRate);
    for (int i = 0; i < count; ++i) {
        // A negative sample number turns into a huge size_t, so the test below ends the note there
        // as well as past the end.
        const size_t index = static_cast<size_t>(first + i);
        if (index >= out.size())
            break;
        const float t = static_cast<float>(i) * dt;
        const float progress = n.duration > 0.0f ? t / n.duration : 0.0f;
        phase += Sweep(n.frequency, n.endFrequency, progress) * dt;
        float s = Oscillator(n.wave, phase, noise);
        if (n.lowPass > 0.0f) {
            const float cutoff = Sweep(n.lowPass, n.endLowPass, progress);
            // The share of the gap to the input that the filter closes per sample, about 0.08 for
            // a 600 Hz cutoff at 44100 samples per second. It stays below 1 even for high cutoffs,
            // so the filter cannot overshoot.
            const float a = 1.0f - std::exp(-2.0f * MathF::PI * cutoff * dt);
            filtered += a * (s - filtered);
            s = filtered;
        }
        // The envelope comes after the filter, so the filter's lag cannot carry sound past the end
        // of the note.
        out[index] += s * n.amplitude * Envelope(n, t);
    }
}

// Amplitudes are relative to one another, since Build rescales the sum: 0.35 sets the second tone
// against the first, not its final level.
std::shared_ptr<const AudioClip> RailGather() {
    // A bright rising blip with a sparkle an octave up.
    return ClipBuilder(GameSounds::RailGather)
        .Add({.wave = Wave::Sine,
              .duration = 0.09f,
              .frequency = 880,
              .endFrequency = 1480,
              .release = 0.05f})
        .Add({.wave = Wave::Triangle,
              .start = 0.03f,
              .duration = 0.07f,
              .frequency = 1760,
              .amplitude = 0.35f,
              .release = 0.04f})
        .Build(0.8f);
}

// The two bursts meet at 0.1 s, both with a cutoff of 3500, so the brightness carries over from
// one to the next.
std::shared_ptr<const AudioClip> RailToCart() {
    // A throw: a swell of filtered noise whose cutoff rises and falls, over a falling tone.
    return ClipBuilder(GameSounds::RailToCart)
        .Add({.wave = Wave::Noise,
              .duration = 0.1f,
              .amplitude = 1.0f,
              .attack = 0.06f,
              .release = 0.04f,
              .lowPass = 600,
              .endLowPass = 3500})
        .Add({.wave = Wave::Noise,
              .start = 0.1f,
              .duration = 0.12f,
              .amplitude = 1.0f,
              .attack = 0.0f,
              .release = 0.11f,
              .lowPass = 3500,
              .endLowPass = 500})
        .Add({.wave = Wave::Sine,
              .duration = 0.2f,
              .frequency = 520,
              .endFrequency = 260,
              .amplitude = 0.25f,
              .attack = 0.05f,
              .release = 0.12f})
        .Build(0.7f);
}

std::shared_ptr<const AudioClip> RailSet() {
    // Metal on wood: a sharp click, a ringing strike and a low thump.
    return ClipBuilder(GameSounds::RailSet)
        .Add({.wave = Wave::Noise,
              .duration = 0.03f,
              .amplitude = 1.0f,
              .attack = 0.0f,
              .release = 0.028f,
              .lowPass = 6000})
        .Add({.wave = Wave::Square,
              .duration = 0.12f,
              .frequency = 1250,
              .endFrequency = 1150,
              .amplitude = 0.3f,
              .attack = 0.0f,
              .release = 0.11f,
              .lowPass = 4000})
        .Add({.wave = Wave::Sine,
              .duration = 0.1f,
              .frequency = 150,
              .endFrequency = 70,
              .amplitude = 0.9f,
              .attack = 0.0f,
              .release = 0.09f})
        .Build(0.9f);
}

std::shared_ptr<const AudioClip> MultiplierGate() {
    // A bell-like chime: two partials a fifth apart with a long ring.
    return ClipBuilder(GameSounds::MultiplierGate)
        .Add({.wave = Wave::Sine, .duration = 0.6f, .frequency = 1046.5f, .release = 0.58f})
        .Add({.wave = Wave::Sine,
              .start = 0.05f,
              .duration = 0.55f,
              .frequency = 1568,
              .amplitude = 0.6f,
              .release = 0.53f})
        .Add({.wave = Wave::Sine,
              .duration = 0.3f,
              .frequency = 2093,
              .amplitude = 0.2f,
              .release = 0.29f})
        .Build(0.75f);
}

std::shared_ptr<const AudioClip> LevelCompleted() {
    // A rising major arpeggio that lands on the octave.
    ClipBuilder b(GameSounds::LevelCompleted);
    // Notes start 0.11 s apart and last 0.14 s, so neighbours overlap by 0.03 s; the last runs
    // from 0.33 s to 0.83 s.
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        b.Add({.wave = Wave::Triangle,
               .start = 0.11f * static_cast<float>(i),
               .duration = last ? 0.5f : 0.14f,
               .frequency = notes[i],
               .release = last ? 0.45f : 0.08f});
    }
    return b.Build(0.85f);
}

std::shared_ptr<const AudioClip> LevelFailed() {
    // A falling minor line ending on a low, sagging note.
    ClipBuilder b(GameSounds::LevelFailed);
    // The last note sweeps from 261.63 to about 246; the others pass 0 as their end, which Sweep
    // takes as a steady pitch.
    const float notes[] = {392.0f, 311.13f, 261.63f};
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        b.Add({.wave = Wave::Square,
               .start = 0.18f * static_cast<float>(i),
               .duration = last ? 0.55f : 0.2f,
               .frequency = notes[i],
               .endFrequency = last ? notes[i] * 0.94f : 0.0f,
               .amplitude = 0.6f,
               .release = last ? 0.5f : 0.1f,
               .lowPass = 1800});
    }
    return b.Build(0.8f);
}

}  // namespace

ClipBuilder::ClipBuilder(std::string name, int sampleRate)
    : _name(std::move(name)), _sampleRate(sampleRate > 0 ? sampleRate : 44100) {}

ClipBuilder& ClipBuilder::Add(const Note& note) {
    _notes.push_back(note);
    return *this;
}

// Leaves the notes as they are, so one builder can be built again with another peak.
std::shared_ptr<const AudioClip> ClipBuilder::Build(float peak) const {
    float length = 0.0f;
    for (const Note& n : _notes)
        length = std::max(length, n.start + std::max(n.duration, 0.0f));
    std::vector<float> samples(static_cast<size_t>(length * static_cast<float>(_sampleRate)), 0.0f);
    for (const Note& n : _notes)
        Render(n, _sampleRate, samples);

    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    const float target = MathF::Clamp01(peak);
    // A silent clip has no peak to scale by and stays silent. Otherwise a sum peaking at 1.6 with
    // a target of 0.8 is halved, and quiet sums are raised in the same way.
    if (loudest > 0.0f) {
        const float gain = target / loudest;
        for (float& s : samples)
            s = MathF::Clamp(s * gain, -1.0f, 1.0f);
    }
    return std::make_shared<AudioClip>(_name, _sampleRate, std::move(samples));
}

const std::vector<std::shared_ptr<const AudioClip>>& GameClips() {
    static const std::vector<std::shared_ptr<const AudioClip>> clips = {
        RailGather(), RailToCart(), RailSet(), MultiplierGate(), LevelCompleted(), LevelFailed(),
    };
    return clips;
}

}  // namespace Synth
