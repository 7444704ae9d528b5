#pragma once
// One spot on the ground where rails of one team colour lie during one track phase. It holds at
// most one rail of its own at a time: it puts a new one down as soon as the previous one has been
// used up (laid on the track or lost), and shows or hides its rail when its team enters or leaves
// its phase (PhaseReached). A gathered rail leaves the spot empty until that rail is used.
//
// PoolManager and RailPrefabsManager must be registered before a spawner is created (it asks for
// its pool type then) and first run (phase 1 spots take their rail then).

#include <cstdint>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "rails/Pools.h"

class RailSpawner : public Component {
    TL_COMPONENT(RailSpawner)
public:
    // --- designer settings
    // Track phase (from 1) in which the spot is active.
    int32_t phaseNo = 0;
    // New rails show their arrow marker (tutorial levels).
    bool spawnWithArrow = false;

    // Looked up from the colour when the spawner is created.
    Pools::Types railPoolType = Pools::Types::RailBlue;

    // --- operations
    // Puts a rail on the spot: a new one from the pool, or the hidden one shown again; nothing if
    // a rail already stands there.
    void SpawnRail();
    // The spot's gathered rail was used up: a new one, unless the team is in another phase.
    void RailUsedSoSpawnNewOne();
    // The spot's rail was gathered: the spot forgets it and stays empty.
    void SpawnedRailGathered();
    // PhaseReached: for this colour, spawn in this spot's phase, hide the rail in any other.
    void SpawnOrDeSpawnAccordingToPhase(int phase, TeamColor color);
    void DetermineRailColorOfSpawner();

    // --- inspection
    TeamColor railColorToSpawn() const { return _railColorToSpawn; }
    void SetRailColorToSpawn(TeamColor color) { _railColorToSpawn = color; }
    bool spawnerDeactivated() const { return _spawnerDeactivated; }
    bool spawnedRailGathered() const { return _spawnedRailGathered; }
    // The rail standing on the spot (maybe hidden), until it is gathered.
    SceneObject* spawnedRail() const { return _spawnedRail.get(); }

    TL_FIELDS(RailSpawner, t) {
        t.Field("railColorToSpawn", &RailSpawner::_railColorToSpawn);
        t.Field("phaseNo", &RailSpawner::phaseNo);
        t.Field("spawnWithArrow", &RailSpawner::spawnWithArrow);
    }
    // In a scene: the colour has a catalogue record whose pool some pool manager provides.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDisabled() override;

private:
    TeamColor _railColorToSpawn = TeamColor::Blue;
    bool _spawnedRailGathered = false;
    bool _spawnerDeactivated = false;
    SceneObject* _transform = nullptr;
    Ref<SceneObject> _spawnedRail;
};
