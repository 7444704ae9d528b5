#pragma once
// Puts the windowed game's platform services into an engine, the windowed twin of
// InstallHeadlessPlatform: SDL input, physics, tweens, sound (or silence), haptics and the user
// interface, in the order their frame phases need (input before the interface that reads it).

#include "platform/Engine.h"

class SdlWindow;

void InstallWindowPlatform(Engine& engine, SdlWindow& window, bool withSound);
