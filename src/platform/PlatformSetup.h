#pragma once
// Puts the platform services into an engine, in the order their frame phases need: input before
// the user interface that reads it. The app and the tests use these, so both run the same set.

#include "platform/Engine.h"

class HeadlessInput;
class HeadlessAudio;
class HeadlessHaptics;
class InputService;
class PhysicsWorld;
class UIEventSystem;

// The user interface takes its pointers (touches, and the primary mouse button as pointer -1)
// from the input service, and the input's "is this pointer over the UI" asks the UI model.
void ConnectInputAndUI(InputService& input, UIEventSystem& ui);

// Every service with its headless backend: scripted input, recorded audio and haptics; physics
// and tweens are the same as in the window.
struct HeadlessPlatform {
    HeadlessInput& input;
    PhysicsWorld& physics;
    HeadlessAudio& audio;
    HeadlessHaptics& haptics;
    UIEventSystem& ui;
};
HeadlessPlatform InstallHeadlessPlatform(Engine& engine);
