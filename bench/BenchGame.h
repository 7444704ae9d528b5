#pragma once
// The game as the benchmarks run it: the engine's and the game's component types in `registry`
// (which must outlive the engine's use of the content), the headless platform, prefs kept in
// memory and the shipped content.
#include <filesystem>

#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"

struct BenchGame {
    HeadlessPlatform platform;
    ContentLibrary& content;
};

inline BenchGame InstallBenchGame(Engine& engine, ComponentRegistry& registry) {
    registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    InstallMemoryPrefsStore(engine);
    ContentLibrary& content = InstallContent(
        engine, (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string(), registry);
    return {platform, content};
}

// Race3, the largest race, opened through start-up, its start panel tapped and `seconds` of it
// run with the player idle. The caller resets FirstScene::startScene when done.
inline HeadlessPlatform StartRace3(Engine& engine, ComponentRegistry& registry, int seconds) {
    const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
    FirstScene::startScene = engine.BuildIndexOf("Race3");
    engine.LoadScene(0);
    engine.RunFrames(3);
    platform.input.TouchDown(1, {270, 480}).Wait().TouchUp(1, {270, 480});
    engine.RunFrames(60 * seconds);
    return platform;
}
