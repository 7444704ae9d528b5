#pragma once
// The game set up in this process as `tracklayer sim --input SCRIPT` sets it up: the shipped
// content (each of its errors fails the test), a file prefs store in `data`, and `script` fed to
// the headless input, one step every `frameTime` seconds. The caller picks the scene to open
// (FirstScene::startScene) and loads the start-up scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"

inline HeadlessPlatform InstallScriptedGame(Engine& engine, ComponentRegistry& registry,
                                            const std::filesystem::path& data,
                                            const std::string& script,
                                            double frameTime = 1.0 / 60.0) {
    Screen::ResetToDefaults();
    registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    InstallFilePrefsStore(engine, data);
    const std::string dir = (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string();
    for (const ContentError& e : InstallContent(engine, dir, registry).errors())
        ADD_FAILURE() << e.ToString();
    std::string why;
    const std::optional<InputScript> parsed = InputScript::Parse(script, &why);
    if (!parsed) {
        ADD_FAILURE() << "input script: " << why;
        return platform;
    }
    parsed->Feed(platform.input, frameTime,
                 {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    return platform;
}
