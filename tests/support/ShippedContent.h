#pragma once
// The game's own content folder in a headless engine: prefabs to place in a stage scene built by
// the test, or a scene of the build list by its name.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"

class ShippedContent : public ::testing::Test {
protected:
    ShippedContent() : registry(ComponentRegistry::Default()) {
        AddGameComponentTypes(registry);
        InstallHeadlessPlatform(engine);
        InstallMemoryPrefsStore(engine);
        const std::string dir = (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string();
        content = &InstallContent(engine, dir, registry);
        EXPECT_TRUE(content->errors().empty());
        buildList = engine.buildList();
    }

    // Loads an empty scene, runs `build` in it and takes the first frame.
    void Stage(std::function<void()> build = {}) {
        engine.SetBuildList({{"Stage", [build] {
                                  if (build)
                                      build();
                              }}});
        engine.LoadScene(0);
        engine.Step(0.0);
    }
    // Loads a scene of the shipped build list by its name and takes the first frame.
    void LoadScene(std::string_view name) {
        engine.SetBuildList(buildList);
        int index = -1;
        for (size_t i = 0; i < buildList.size(); ++i) {
            if (buildList[i].name == name)
                index = static_cast<int>(i);
        }
        ASSERT_GE(index, 0) << "no scene \"" << name << "\" in content/build.json";
        engine.LoadScene(index);
        engine.Step(0.0);
        ASSERT_EQ(SceneManager::activeSceneName(), name);
    }
    // A copy of a shipped prefab in the running scene.
    SceneObject& Spawn(std::string_view prefab, Vec3 position = {}, Quat rotation = {}) {
        std::vector<ContentError> errors;
        SceneObject* original = content->Prefab(prefab, errors);
        EXPECT_TRUE(errors.empty()) << errors.front().ToString();
        if (original == nullptr)
            throw std::runtime_error("no prefab " + std::string(prefab));
        return Instantiate(*original, position, rotation);
    }
    // The object of the running scene at a path from the scene's roots; null if none.
    static SceneObject* Find(std::string_view path) {
        for (SceneObject* o : AllSceneObjects()) {
            if (o->path() == path)
                return o;
        }
        return nullptr;
    }
    void Seconds(float seconds, double frame = 1.0 / 60.0) {
        engine.RunFrames(static_cast<int>(seconds / frame + 0.5), frame);
    }

    ComponentRegistry registry;
    Engine engine;
    ContentLibrary* content = nullptr;
    std::vector<SceneEntry> buildList;
};
