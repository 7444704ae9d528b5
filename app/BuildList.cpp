#include "BuildList.h"

#include "levels/FirstScene.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"

namespace {
// Turns its object at a steady rate: a scene that visibly runs until content files exist.
class Spinner : public Component {
    TL_COMPONENT(Spinner)
    float degreesPerSecond = 90.0f;

protected:
    void OnFrameStep() override { sceneObject().Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};
}  // namespace

std::vector<SceneEntry> MakeBuildList() {
    return {
        {"Showcase",
         [] {
             SceneObject& ground = SceneObject::Create("Ground");
             ground.SetLocalScale({20, 1, 20});
             SceneObject& spinner = SceneObject::Create("Spinner");
             spinner.SetPosition({0, 1, 0});
             spinner.AddComponent<Spinner>();
             // Start-up: the save store, the level manager with its one in-scene level, and
             // FirstScene, which opens the level the saved progress asks for.
             SceneObject& game = SceneObject::Create("Game");
             game.AddComponent<SaveManager>();
             game.AddComponent<LevelManager>().levelOrder = {{1, "Showcase"}};
             game.AddComponent<FirstScene>();
             SceneObject::Create("Level 1", &game).AddComponent<Level>().SetLevelID(1);
         }},
    };
}
