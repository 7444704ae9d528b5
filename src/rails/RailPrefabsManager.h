#pragma once
// The catalogue of what a rail of each team colour is made of and where it lives: its template,
// its pool, its physics layer and the pool of the burst shown when it lands on a stack. A
// scene-wide singleton filled by the level designer; it must be registered before any rail
// spawner is created, since spawners ask it for their pool then.
//
// Colours asked for: Blue, Red and Green (never Grey). The content check requires each.

#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "rails/Pools.h"

class RailPrefabsManager : public Component {
    TL_COMPONENT(RailPrefabsManager)
public:
    struct RailPrefabInfo {
        TeamColor teamColor = TeamColor::None;
        Ref<SceneObject> railPrefab;
        Pools::Types railPoolType = Pools::Types::RailBlue;
        // Physics layer of a rail of this colour; the computer characters look for rails by layer.
        int railLayer = 0;
        Pools::Types gatherParticleType = Pools::Types::GatherParticleBlue;

        TL_RECORD_FIELDS(RailPrefabInfo, t) {
            t.Field("teamColor", &RailPrefabInfo::teamColor);
            t.Field("railPrefab", &RailPrefabInfo::railPrefab);
            t.Field("railPoolType", &RailPrefabInfo::railPoolType);
            t.Field("railLayer", &RailPrefabInfo::railLayer).Range(0, 31);
            t.Field("gatherParticleType", &RailPrefabInfo::gatherParticleType);
        }
    };

    static inline Ref<RailPrefabsManager> Instance;

    // --- lookups: the first record of that colour wins. A colour without a record logs an
    // error and gives nothing: no template, a pool type no pool has, layer 0.
    SceneObject* GetRailPrefab(TeamColor color) const;
    Pools::Types GetRailPoolType(TeamColor color) const;
    int GetRailLayer(TeamColor color) const;
    Pools::Types GetRailGatherParticle(TeamColor color) const;

    // The pool type a failed lookup gives: no pool has it.
    static constexpr Pools::Types kNoPool = static_cast<Pools::Types>(0);

    const std::vector<RailPrefabInfo>& railPrefabInfos() const { return _railPrefabInfos; }

    TL_FIELDS(RailPrefabsManager, t) {
        t.Field("railPrefabInfos", &RailPrefabsManager::_railPrefabInfos);
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;

private:
    const RailPrefabInfo* Find(TeamColor color) const;

    std::vector<RailPrefabInfo> _railPrefabInfos;
};
