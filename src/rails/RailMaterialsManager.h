#pragma once
// The catalogue of rail looks by team colour: the materials of a rail's body and of its trails.
// A scene-wide singleton filled by the level designer; a rail recolours itself through it.
//
// Colours asked for: body materials for Blue, Red, Green and Grey (a scattered rail turns Grey);
// trail materials for Blue, Red and Green. The content check requires a record for each.

#include <memory>
#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class RailMaterialsManager : public Component {
    TL_COMPONENT(RailMaterialsManager)
public:
    struct RailMaterialInfo {
        TeamColor teamColor = TeamColor::None;
        // The whole material list of the rail body's renderer.
        std::vector<std::shared_ptr<Material>> materials;
        // Put on each of the rail's trails.
        std::shared_ptr<Material> trailMaterial;

        TL_RECORD_FIELDS(RailMaterialInfo, t) {
            t.Field("teamColor", &RailMaterialInfo::teamColor);
            t.Field("materials", &RailMaterialInfo::materials);
            t.Field("trailMaterial", &RailMaterialInfo::trailMaterial);
        }
    };

    static inline Ref<RailMaterialsManager> Instance;

    // --- lookups: the first record of that colour wins. A colour without a record logs an
    // error and gives an empty list (no trail material).
    const std::vector<std::shared_ptr<Material>>& GetRailMaterials(TeamColor color) const;
    std::shared_ptr<Material> GetTrailMaterial(TeamColor color) const;

    const std::vector<RailMaterialInfo>& railMaterialInfos() const { return _railMaterialInfos; }

    TL_FIELDS(RailMaterialsManager, t) {
        t.Field("railMaterialInfos", &RailMaterialsManager::_railMaterialInfos);
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;

private:
    const RailMaterialInfo* Find(TeamColor color) const;

    std::vector<RailMaterialInfo> _railMaterialInfos;
};
