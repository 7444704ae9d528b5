#pragma once
// A one-scene engine with the headless platform, for the finger-input family and the movers: the
// test adds its objects in `build`, then scripts fingers, the mouse and keys on `input`.
#include <functional>
#include <optional>

#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/ui/Screen.h"

class FingerRig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit FingerRig(std::function<void()> build) {
        Screen::ResetToDefaults();
        _platform.emplace(InstallHeadlessPlatform(engine));
        engine.SetBuildList({{"Rig", std::move(build)}});
        engine.LoadScene(0);
        // The load frame: every component is created, enabled and first run.
        engine.RunFrames(1, kFrame);
    }
    ~FingerRig() { Screen::ResetToDefaults(); }
    FingerRig(const FingerRig&) = delete;
    FingerRig& operator=(const FingerRig&) = delete;

    HeadlessInput& input() { return _platform->input; }
    void Run(int frames = 1) { engine.RunFrames(frames, kFrame); }
    // Frames of one fixed step each, so every frame runs exactly one physics step.
    void RunPhysicsSteps(int steps) { engine.RunFrames(steps, 0.02); }

    Engine engine;

private:
    std::optional<HeadlessPlatform> _platform;
};
