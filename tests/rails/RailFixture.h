#pragma once
// A headless level with the shipped rail managers (pools, catalogues, rail and burst templates
// from content/prefabs/rails), a ground and the scatter tuning, plus whatever a test adds. The
// level sits at build index 2, where every rails component runs (floating text skips 0 and 1).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameComponentTypes.h"
#include "game/GameDataManager.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailPrefabsManager.h"

class RailFixture : public ::testing::Test {
protected:
    RailFixture() : platform(InstallHeadlessPlatform(engine)) {
        registry = ComponentRegistry::Default();
        AddGameComponentTypes(registry);
        content = &InstallContent(
            engine, (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string(), registry);
    }

    // The content prefab's template; fails the test if it does not load.
    SceneObject& Prefab(const std::string& file) {
        std::vector<ContentError> errors;
        SceneObject* prefab = content->Prefab(file, errors);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().ToString());
        return *prefab;
    }

    // Builds the level (managers, ground, tuning, then `extra`) and runs its first frame.
    void Load(const std::function<void()>& extra = {}) {
        SceneObject* managers = &Prefab("prefabs/rails/railManagers.json");
        engine.SetBuildList({{"First", {}},
                             {"Second", {}},
                             {"Rails", [managers, extra] {
                                  SceneObject& tuning = SceneObject::Create("Tuning");
                                  GameDataManager& data = tuning.AddComponent<GameDataManager>();
                                  const nlohmann::ordered_json values = {
                                      {"scatterRadius", 4.0},
                                      {"scatterTorque", 6.0},
                                      {"scatterForceMode", "Impulse"}};
                                  FieldContext quiet;
                                  FieldsOf<GameDataManager>().Read(&data, FieldNode(values), quiet);
                                  Instantiate(*managers);
                                  SceneObject& ground = SceneObject::Create("Ground");
                                  ground.SetPosition({0, -0.5f, 0});
                                  ground.AddComponent<BoxCollider>().SetSize({60, 1, 60});
                                  if (extra)
                                      extra();
                              }}});
        engine.LoadScene(2);
        engine.RunFrames(1);
        ASSERT_TRUE(PoolManager::Instance);
        ASSERT_TRUE(RailPrefabsManager::Instance);
    }

    PoolManager::ObjectPool& PoolOf(Pools::Types type) {
        return *PoolManager::Instance->GetObjectPool(type);
    }

    // A rail lent out of its colour's pool at `position`, as a spot would (without one).
    Rail& SpawnRail(TeamColor color, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject* o =
            PoolManager::Instance->Spawn(RailPrefabsManager::Instance->GetRailPoolType(color),
                                         position, Quat::identity(), parent);
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<Rail>();
    }

    void Seconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    Engine engine;
    HeadlessPlatform platform;
    ComponentRegistry registry;
    ContentLibrary* content = nullptr;
};
