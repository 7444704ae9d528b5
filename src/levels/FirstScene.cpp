#include "levels/FirstScene.h"

#include "levels/LevelManager.h"
#include "platform/Log.h"

void FirstScene::OnFirstRun() {
    if (!LevelManager::Instance) {
        Log::Errorf("FirstScene on \"{}\": the scene has no LevelManager, so no level opens",
                    sceneObject().path());
        return;
    }
    LevelManager::Instance->CheckLevelChangesAndChangeLevel(true);
}
