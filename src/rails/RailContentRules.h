#pragma once
// The content rules of the rail classes that look beyond one component: catalogues that cover
// every colour the game asks for, pools for every pool type a spot, a catalogue or a pooled
// effect uses, and rail templates that carry what a rail needs. Each class's CheckContent calls
// its rule here, so the rules sit together and read as one contract.

#include <string_view>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "rails/Pools.h"

class PoolManager;
class Rail;
class RailMaterialsManager;
class RailPrefabsManager;
class RailSpawnerSpawner;

class RailContentRules {
public:
    static std::string_view ColorName(TeamColor color);
    static std::string_view PoolName(Pools::Types type);

    static void CheckRail(const Rail& rail, FieldContext& context);
    static void CheckPools(const PoolManager& pools, FieldContext& context);
    static void CheckMaterials(const RailMaterialsManager& catalogue, FieldContext& context);
    static void CheckPrefabs(const RailPrefabsManager& catalogue, FieldContext& context);
    // A spot of this colour can get its rails: in a scene, the rail catalogue has the colour
    // and a pool manager provides its pool. Prefabs leave that to the scenes that use them.
    static void CheckSpawnerColor(TeamColor color, FieldContext& context);
    // A spot that takes part (active in a scene) lies in a phase of its colour's track, if the
    // scene has an active track of that colour: a rail of another phase would never be laid.
    static void CheckSpawnerPhase(const SceneObject& spot, TeamColor color, int phase,
                                  FieldContext& context);
    static void CheckGrid(const RailSpawnerSpawner& grid, FieldContext& context);
};
