/*
 * Resolves the configured names to clips once, at creation, and plays them through a single gate
 * that needs the switch on, a source and a clip. A name changed afterwards has no effect, since
 * playback uses the resolved clips. The switch starts on, takes the saved value at first run and
 * is written back by each toggle.
 */
#include "feedback/SoundEffectPlayer.h"

#include <algorithm>

#include "levels/SaveManager.h"
#include "platform/Log.h"
#include "platform/audio/Synth.h"

namespace {
bool IsGameClip(const std::string& name) {
    const auto& clips = Synth::GameClips();
    return std::any_of(clips.begin(), clips.end(),
                       [&](const auto& clip) { return clip->name() == name; });
}

// Gives null when there is no audio service; Play then skips that sound silently.
std::shared_ptr<const AudioClip> FindClip(const std::string& name) {
    AudioService* audio = AudioService::Find();
    return audio != nullptr ? audio->GetClip(name) : nullptr;
}
}  // namespace

void SoundEffectPlayer::CheckContent(FieldContext& context) const {
    const std::pair<const char*, const std::string*> clips[] = {
        {"railGatherSound", &railGatherSound},
        {"railSetSound", &railSetSound},
        {"railToCartSound", &railToCartSound},
    };
    for (const auto& [field, name] : clips) {
        if (!IsGameClip(*name)) {
            // The scope lives for one iteration, so each error is tied to the field that holds the
            // bad name.
            FieldContext::Scope scope(context, field);
            context.Error("\"" + *name +
                          "\" is not one of the game's sounds (RailGather, "
                          "RailToCart, RailSet, ...)");
        }
    }
    if (sceneObject().GetComponent<AudioSource>() == nullptr)
        context.Error("needs an AudioSource on its object to play through");
}

void SoundEffectPlayer::OnCreated() {
    _audioSource = GetComponent<AudioSource>();
    // A duplicate returns before it resolves any clip, and Instance keeps pointing at the first
    // player.
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
    _railGatherClip = FindClip(railGatherSound);
    _railSetClip = FindClip(railSetSound);
    _railToCartClip = FindClip(railToCartSound);
}

void SoundEffectPlayer::OnFirstRun() {
    if (SaveManager::Instance)
        _soundEnabled = SaveManager::Instance->state.isSoundsOn;
}

void SoundEffectPlayer::Play(const std::shared_ptr<const AudioClip>& clip) {
    if (!_soundEnabled || !_audioSource || !clip)
        return;
    _audioSource->PlayOneShot(*clip);
}

void SoundEffectPlayer::ToggleSounds() {
    _soundEnabled = !_soundEnabled;
    // Without a save manager the flip still applies, but only in memory.
    if (SaveManager::Instance) {
        SaveManager::Instance->state.isSoundsOn = _soundEnabled;
        SaveManager::Instance->Save();
    }
    Log::Info(std::string("sound state ") + (_soundEnabled ? "True" : "False"));
}
