#pragma once
// Puts the windowed game's platform services into an engine, the windowed twin of
// InstallHeadlessPlatform: SDL input, physics, tweens, sound (or silence), haptics and the user
// interface, in the order their frame phases need (input before the interface that reads it).

#include <memory>

#include "platform/Engine.h"
#include "platform/Haptics.h"

class InputBackend;
class SdlWindow;

// `scriptedInput`, when given, is replayed after the window's own input every frame; without
// `windowInput` it is the only input (a replay, which the window's mouse and keys must not touch).
// `haptics` is the device's motor; without one (a desktop) pulses are dropped.
void InstallWindowPlatform(Engine& engine, SdlWindow& window, bool withSound,
                           std::unique_ptr<InputBackend> scriptedInput = nullptr,
                           bool windowInput = true,
                           std::unique_ptr<HapticsBackend> haptics = nullptr);
