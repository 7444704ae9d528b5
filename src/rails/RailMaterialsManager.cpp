#include "rails/RailMaterialsManager.h"

#include "platform/Log.h"
#include "rails/RailContentRules.h"

void RailMaterialsManager::OnCreated() {
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

const RailMaterialsManager::RailMaterialInfo* RailMaterialsManager::Find(TeamColor color) const {
    for (const RailMaterialInfo& info : _railMaterialInfos) {
        if (info.teamColor == color)
            return &info;
    }
    Log::Errorf("RailMaterialsManager: no record for {}", RailContentRules::ColorName(color));
    return nullptr;
}

const std::vector<std::shared_ptr<Material>>& RailMaterialsManager::GetRailMaterials(
    TeamColor color) const {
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
