#pragma once
// Plays the rail work's three sound effects for the player's own team: a rail gathered, a rail
// thrown into the cart, a rail laid by the cart. The clips are the synthesized sounds of the
// audio service, named in the scene; they play as overlapping one-shots on the AudioSource of
// the same object. The player's sound switch is kept in the save record.
//
// A scene singleton: a second one loses only its own component.

#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class SoundEffectPlayer : public Component {
    TL_COMPONENT(SoundEffectPlayer)

    static inline Ref<SoundEffectPlayer> Instance;

    // --- designer settings: clip names of the audio library (platform/audio/Synth.h)
    std::string railGatherSound;
    std::string railSetSound;
    std::string railToCartSound;

    TL_FIELDS(SoundEffectPlayer, t) {
        t.Field("railGatherSound", &SoundEffectPlayer::railGatherSound).Required();
        t.Field("railSetSound", &SoundEffectPlayer::railSetSound).Required();
        t.Field("railToCartSound", &SoundEffectPlayer::railToCartSound).Required();
    }
    // Every clip must be one the game synthesizes, and the object must carry an AudioSource.
    void CheckContent(FieldContext& context) const;

    // --- playing; nothing while sound is switched off
    void PlayRailGatherSound() { Play(_railGatherClip); }
    void PlayRailSetSound() { Play(_railSetClip); }
    void PlayRailToCartSound() { Play(_railToCartClip); }

    // --- the player's switch: flips it, stores it in the save record and saves
    void ToggleSounds();
    bool soundEnabled() const { return _soundEnabled; }

protected:
    void OnCreated() override;
    void OnFirstRun() override;

private:
    void Play(const std::shared_ptr<const AudioClip>& clip);

    Ref<AudioSource> _audioSource;
    std::shared_ptr<const AudioClip> _railGatherClip;
    std::shared_ptr<const AudioClip> _railSetClip;
    std::shared_ptr<const AudioClip> _railToCartClip;
    bool _soundEnabled = true;
};
