/*
 * Plays clips through SDL_mixer, or hands out a silent backend when the device can't be had.
 * OpenSdlAudio opens the device and passes its real format to SdlAudio, which converts each clip
 * to it on first use and caches the result by clip id. Preload does that conversion early, so the
 * first PlayOneShot needn't. g_deviceHeld ties the pieces together: it is set while an SdlAudio
 * lives and blocks a second opening.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"

namespace {

// SDL_mixer's device is process-wide: one backend may hold it at a time.
bool g_deviceHeld = false;

class SdlAudio final : public AudioBackend {
public:
    SdlAudio(int frequency, Uint16 format, int channels)
        : _frequency(frequency), _format(format), _channels(channels) {
        g_deviceHeld = true;
    }

    // The order matters: channels stop before the samples they read are freed, and the chunks go
    // before the mixer closes. The flag drops last, once the device can be opened again.
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [id, chunk] : _chunks)
            Mix_FreeChunk(chunk.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_deviceHeld = false;
    }

    void Preload(const AudioClip& clip) override { ChunkFor(clip); }

    void PlayOneShot(const AudioClip& clip, float volume) override {
        Mix_Chunk* chunk = ChunkFor(clip);
        if (chunk == nullptr)
            return;
        // A free channel is taken first. With none free, the one that has played longest is halted
        // and reused.
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0) {
            channel = Mix_GroupOldest(-1);
            if (channel >= 0)
                Mix_HaltChannel(channel);
        }
        if (channel < 0)
            return;
        // Scales to the mixer's range of 0 to 128, rounding to nearest: 0.3 gives 38.9 and so 38.
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
        if (Mix_PlayChannel(channel, chunk, 0) < 0) {
            Log::Warningf("Audio: could not play \"{}\": {}", clip.name(), Mix_GetError());
        }
    }

    void StopAll() override { Mix_HaltChannel(-1); }
    int voicesPlaying() const override { return Mix_Playing(-1); }

private:
    struct Converted {
        std::vector<Uint8> pcm;  // owned here: the chunk only points at it
        Mix_Chunk* chunk;
    };

    // Failures return null and are not cached, so a clip that can't be converted is tried, and
    // logged, again at its next use.
    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        auto it = _chunks.find(clip.id());
        if (it != _chunks.end())
            return it->second.chunk;
        if (clip.samples().empty())
            return nullptr;

        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip.sampleRate(), _format,
                              static_cast<Uint8>(_channels), _frequency) < 0) {
            Log::Warningf("Audio: cannot convert \"{}\": {}", clip.name(), SDL_GetError());
            return nullptr;
        }
        const size_t bytes = clip.samples().size() * sizeof(float);
        Converted converted;
        // Conversion works in place and may need more room than the source on the way, so the
        // buffer is sized by len_mult first and trimmed to the real length afterwards.
        converted.pcm.resize(bytes * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(converted.pcm.data(), clip.samples().data(), bytes);
        cvt.len = static_cast<int>(bytes);
        cvt.buf = converted.pcm.data();
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
            Log::Warningf("Audio: cannot convert \"{}\": {}", clip.name(), SDL_GetError());
            return nullptr;
        }
        const int length = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
        converted.pcm.resize(static_cast<size_t>(length));
        converted.chunk =
            Mix_QuickLoad_RAW(converted.pcm.data(), static_cast<Uint32>(converted.pcm.size()));
        if (converted.chunk == nullptr) {
            Log::Warningf("Audio: cannot load \"{}\": {}", clip.name(), Mix_GetError());
            return nullptr;
        }
        Mix_Chunk* chunk = converted.chunk;
        // Moving the vector keeps its storage where it is, so the chunk's pointer into pcm stays
        // good inside the map.
        _chunks.emplace(clip.id(), std::move(converted));
        return chunk;
    }

    int _frequency;
    Uint16 _format;
    int _channels;
    std::unordered_map<unsigned, Converted> _chunks;
};

std::unique_ptr<AudioBackend> Silent(const char* why) {
    Log::Warningf("Audio: no sound device ({}); the game runs silent", why);
    return std::make_unique<SilentAudio>();
}

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudio(int channels) {
    if (g_deviceHeld)
        return Silent("the device is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return Silent(SDL_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0) {
        // Copied before the subsystem is shut down, because later SDL calls may overwrite the
        // error text.
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Silent(why.c_str());
    }
    int frequency = 0;
    Uint16 format = 0;
    int deviceChannels = 0;
    // The device may not run at what was requested, so the values in use are read back for
    // ChunkFor to convert to.
    Mix_QuerySpec(&frequency, &format, &deviceChannels);
    Mix_AllocateChannels(channels > 0 ? channels : 16);
    return std::make_unique<SdlAudio>(frequency, format, deviceChannels);
}

bool IsSdlAudioOpen(const AudioBackend& backend) {
    return dynamic_cast<const SdlAudio*>(&backend) != nullptr;
}

AudioService& InstallSdlAudio(Engine& engine) {
    return InstallAudio(engine, OpenSdlAudio());
}
