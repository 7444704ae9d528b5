#pragma once
// The game as the benchmarks run it: the engine's and the game's component types in `registry`
// (which must outlive the engine's use of the content), the headless platform, prefs kept in
// memory and the shipped content.
#include <filesystem>

#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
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
