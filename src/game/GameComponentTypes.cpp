#include "game/GameComponentTypes.h"

#include "game/GameDataManager.h"

#include "levels/FirstScene.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Fields.h"

void AddGameComponentTypes(ComponentRegistry& registry) {
    registry.Add<SaveManager>();
    registry.Add<LevelManager>();
    registry.Add<FirstScene>();
    registry.Add<Level>();
    registry.Add<GameDataManager>();
}
