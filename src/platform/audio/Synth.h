#pragma once
// A small synthesizer for the game's sound effects, so that no sound files ship with the game.
// A clip is a sum of notes (a waveform with a pitch sweep and an attack/release envelope) and
// noise bursts, rendered to mono samples and normalized to stay inside -1..1.

#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

// Names of the clips the game plays, as content refers to them.
namespace GameSounds {
inline constexpr const char* RailGather = "RailGather";  // a rail jumps onto the stack
inline constexpr const char* RailToCart = "RailToCart";  // a rail is thrown into the cart
inline constexpr const char* RailSet = "RailSet";        // the cart lays a rail on the track
inline constexpr const char* MultiplierGate = "MultiplierGate";
inline constexpr const char* LevelCompleted = "LevelCompleted";
inline constexpr const char* LevelFailed = "LevelFailed";
}  // namespace GameSounds

namespace Synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Note {
    Wave wave = Wave::Sine;
    float start = 0.0f;     // seconds into the clip
    float duration = 0.1f;  // seconds, attack and release included
    float frequency = 440.0f;
    float endFrequency = 0.0f;  // exponential sweep to this pitch; 0 keeps the pitch
    float amplitude = 1.0f;
    float attack = 0.005f;  // seconds
    float release = 0.05f;  // seconds; exponential tail
    // One-pole low-pass cutoff in Hz applied to this note (mostly for noise); 0 for none.
    float lowPass = 0.0f;
    float endLowPass = 0.0f;  // sweep of the cutoff; 0 keeps it
};

class ClipBuilder {
public:
    explicit ClipBuilder(std::string name, int sampleRate = 44100);

    ClipBuilder& Add(const Note& note);
    // Renders the notes; the loudest sample ends at `peak` (at most 1).
    std::shared_ptr<const AudioClip> Build(float peak = 0.9f) const;

private:
    std::string _name;
    int _sampleRate;
    std::vector<Note> _notes;
};

// The game's clips (names in GameSounds), synthesized once per process.
const std::vector<std::shared_ptr<const AudioClip>>& GameClips();

}  // namespace Synth
