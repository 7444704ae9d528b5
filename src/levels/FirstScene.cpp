/*
 * On its first run it sets up the level manager's start mode from startScene, then either loads a
 * scene outside the level order or leaves the choice to CheckLevelChangesAndChangeLevel.
 */
#include "levels/FirstScene.h"

#include <algorithm>

#include "levels/LevelManager.h"
#include "platform/Log.h"

void FirstScene::OnFirstRun() {
    if (!LevelManager::Instance) {
        Log::Errorf("FirstScene on \"{}\": the scene has no LevelManager, so no level opens",
                    sceneObject().path());
        if (startScene)
            SceneManager::LoadScene(*startScene);
        return;
    }
    LevelManager& levels = *LevelManager::Instance;
    if (startScene) {
        const int scene = *startScene;
        const auto& order = levels.LevelOrder();
        const bool isLevel = std::any_of(order.begin(), order.end(), [scene](const auto& entry) {
            return entry.LevelID == scene;
        });
        if (!isLevel) {
            // Told before the load, so that ChangeToNextLevel reopens this scene and leaves the
            // progress record alone.
            levels.PlaySceneOutsideOrder(scene);
            SceneManager::LoadScene(scene);
            return;
        }
        levels.SetStartWithStartLevel(true, scene);
    }
    levels.CheckLevelChangesAndChangeLevel(true);
}
