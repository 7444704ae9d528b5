#pragma once
// Sound through SDL2_mixer: each clip is converted once to the device format, and every
// one-shot plays on a mixer channel of its own, so one-shots overlap. When all channels are busy
// the oldest sound is cut for the new one.
//
// Opening never fails the game: without a sound device (or with SDL_AUDIODRIVER naming a driver
// that cannot open) it logs one line and the game runs silent.

#include <memory>

#include "platform/Audio.h"

// Opens the sound device: an SDL2_mixer backend, or SilentAudio when no device opens.
std::unique_ptr<AudioBackend> OpenSdlAudio(int channels = 16);

// True when `backend` is an open SDL2_mixer device (not the silent fallback).
bool IsSdlAudioOpen(const AudioBackend& backend);

// InstallAudio with OpenSdlAudio(): what the windowed game calls.
AudioService& InstallSdlAudio(Engine& engine);
