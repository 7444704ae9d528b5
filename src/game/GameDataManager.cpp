/*
 * Keeps the tuning object across scene loads and sets the tween capacity it needs.
 */
#include "game/GameDataManager.h"

#include "platform/Tween.h"

void GameDataManager::OnCreated() {
    if (!Instance)
        Instance = this;
    else if (Instance.get() != this)
        Destroy(&sceneObject());
    KeepAcrossLoads(sceneObject());
    Tween::SetCapacity(kTweenCapacity, kSequenceCapacity);
}
