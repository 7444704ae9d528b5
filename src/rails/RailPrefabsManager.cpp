/*
 * Looks up what belongs to a rail of a given team colour, with one getter for each value. Each
 * getter runs its own Find, so asking for several values of an unlisted colour logs an error each
 * time. The first live instance holds Instance, and later ones destroy themselves.
 */
#include "rails/RailPrefabsManager.h"

#include "platform/Log.h"
#include "rails/RailContentRules.h"
#include "rails/TeamColorRecords.h"

void RailPrefabsManager::OnCreated() {
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

const RailPrefabsManager::RailPrefabInfo* RailPrefabsManager::Find(TeamColor color) const {
    const int i = FirstRecordOf(_railPrefabInfos, color);
    if (i >= 0)
        return &_railPrefabInfos[static_cast<size_t>(i)];
    Log::Errorf("RailPrefabsManager: no record for {}", RailContentRules::ColorName(color));
    return nullptr;
}

SceneObject* RailPrefabsManager::GetRailPrefab(TeamColor color) const {
    const RailPrefabInfo* info = Find(color);
    // Null can also mean a record whose template reference is empty; that case logs nothing here.
    return info ? info->railPrefab.get() : nullptr;
}

Pools::Types RailPrefabsManager::GetRailPoolType(TeamColor color) const {
    const RailPrefabInfo* info = Find(color);
    return info ? info->railPoolType : kNoPool;
}

int RailPrefabsManager::GetRailLayer(TeamColor color) const {
    const RailPrefabInfo* info = Find(color);
    // Layer 0 is also a valid setting, so the result alone does not tell a miss from a record.
    return info ? info->railLayer : 0;
}

Pools::Types RailPrefabsManager::GetRailGatherParticle(TeamColor color) const {
    const RailPrefabInfo* info = Find(color);
    return info ? info->gatherParticleType : kNoPool;
}

void RailPrefabsManager::CheckContent(FieldContext& context) const {
    RailContentRules::CheckPrefabs(*this, context);
}
