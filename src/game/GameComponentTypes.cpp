#include "game/GameComponentTypes.h"

#include "game/GameDataManager.h"

#include "feedback/AnimateTiling.h"
#include "feedback/BackAndForthMovement.h"
#include "feedback/BigToSmallDoScale.h"
#include "feedback/DisableAfterSeconds.h"
#include "feedback/PopUp3DText.h"
#include "feedback/ScaleUpAndDown.h"

#include "levels/FirstScene.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Fields.h"
#include "rails/PhaseShortcut.h"
#include "rails/PoolManager.h"
#include "rails/Pools.h"
#include "rails/Rail.h"
#include "rails/RailMaterialsManager.h"
#include "rails/RailPieceMesh.h"
#include "rails/RailPrefabsManager.h"
#include "rails/RailSpawner.h"
#include "rails/RailSpawnerSpawner.h"

void AddGameComponentTypes(ComponentRegistry& registry) {
    registry.Add<SaveManager>();
    registry.Add<LevelManager>();
    registry.Add<FirstScene>();
    registry.Add<Level>();
    registry.Add<GameDataManager>();
    // Rails and their effects.
    registry.Add<Pools>();
    registry.Add<PoolManager>();
    registry.Add<RailMaterialsManager>();
    registry.Add<RailPrefabsManager>();
    registry.Add<Rail>();
    registry.Add<RailPieceMesh>();
    registry.Add<RailSpawner>();
    registry.Add<RailSpawnerSpawner>();
    registry.Add<PhaseShortcut>();
    registry.Add<PopUp3DText>();
    registry.Add<AnimateTiling>();
    registry.Add<BackAndForthMovement>();
    registry.Add<BigToSmallDoScale>();
    registry.Add<ScaleUpAndDown>();
    registry.Add<DisableAfterSeconds>();
}
