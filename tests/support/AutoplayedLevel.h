#pragma once
// A level of the shipped content opened in this process as `tracklayer sim --autoplay` opens it:
// the start-up scene first, then the level, with the autoplayer playing the Blue miner through
// the headless input. True once the level's game manager runs (within a second).

#include <filesystem>

#include "ScriptedGame.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "tools/Autoplayer.h"

inline bool OpenAutoplayedLevel(Engine& engine, ComponentRegistry& registry,
                                const std::filesystem::path& data, int level,
                                Autoplayer::Settings settings) {
    const HeadlessPlatform platform = InstallScriptedGame(engine, registry, data, "");
    engine.AddService<Autoplayer>(platform.input, settings);
    FirstScene::startScene = level;
    engine.LoadScene(0);
    while (!GameManager::Instance && engine.frameCount() < 60)
        engine.Step(1.0 / 60.0);
    return static_cast<bool>(GameManager::Instance);
}
