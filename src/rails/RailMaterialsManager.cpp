/*
 * Resolves a team colour to rail body and trail materials through Find, which both getters share
 * and which logs a miss. The first live instance claims Instance in OnCreated; a later one
 * destroys itself there and leaves the registration alone.
 */
#include "rails/RailMaterialsManager.h"

#include "platform/Log.h"
#include "rails/RailContentRules.h"
#include "rails/TeamColorRecords.h"

void RailMaterialsManager::OnCreated() {
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

const RailMaterialsManager::RailMaterialInfo* RailMaterialsManager::Find(TeamColor color) const {
    const int i = FirstRecordOf(_railMaterialInfos, color);
    if (i >= 0)
        return &_railMaterialInfos[static_cast<size_t>(i)];
    Log::Errorf("RailMaterialsManager: no record for {}", RailContentRules::ColorName(color));
    return nullptr;
}

const std::vector<std::shared_ptr<Material>>& RailMaterialsManager::GetRailMaterials(
    TeamColor color) const {
    // The getter returns a reference, so a miss needs a list that outlives the call; this empty
    // one serves all failed lookups.
    static const std::vector<std::shared_ptr<Material>> none;
    const RailMaterialInfo* info = Find(color);
    return info ? info->materials : none;
}

std::shared_ptr<Material> RailMaterialsManager::GetTrailMaterial(TeamColor color) const {
    const RailMaterialInfo* info = Find(color);
    return info ? info->trailMaterial : nullptr;
}

void RailMaterialsManager::CheckContent(FieldContext& context) const {
    RailContentRules::CheckMaterials(*this, context);
}
