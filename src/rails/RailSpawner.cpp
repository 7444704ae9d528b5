/*
 * Keeps one spot supplied with a rail from its pool as phases change and rails are gathered and
 * used. Creation finds the pool type, the first run fills phase 1 spots, and PhaseReached drives
 * the spot from then on. _spawnedRail holds the rail until it is gathered, while
 * _spawnerDeactivated stops refills outside the spot's phase.
 */
#include "rails/RailSpawner.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Log.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailContentRules.h"
#include "rails/RailPrefabsManager.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void RailSpawner::OnCreated() {
    _transform = &sceneObject();
    // The spot's rail is its child: a spot first used in a later phase takes it without
    // allocating.
    _transform->ReserveChildren(_transform->childCount() + 1);
    DetermineRailColorOfSpawner();
}

void RailSpawner::DetermineRailColorOfSpawner() {
    if (!RailPrefabsManager::Instance) {
        Log::Errorf("RailSpawner {}: no RailPrefabsManager is registered; the spot stays empty",
                    sceneObject().path());
        railPoolType = RailPrefabsManager::kNoPool;
        return;
    }
    railPoolType = RailPrefabsManager::Instance->GetRailPoolType(_railColorToSpawn);
}

void RailSpawner::OnEnabled() {
    EventManager::Get<PhaseReached>()->AddListener(
        Handler<int, TeamColor>(this, &RailSpawner::SpawnOrDeSpawnAccordingToPhase));
}

void RailSpawner::OnDisabled() {
    EventManager::Get<PhaseReached>()->RemoveListener(
        Handler<int, TeamColor>(this, &RailSpawner::SpawnOrDeSpawnAccordingToPhase));
}

// Phase 1 spots fill without waiting for a PhaseReached event; spots of other phases stay empty
// until theirs arrives.
void RailSpawner::OnFirstRun() {
    if (phaseNo == 1)
        SpawnRail();
}

void RailSpawner::SpawnRail() {
    _spawnedRailGathered = false;
    if (!_spawnedRail) {
        PoolManager* pools = PoolManager::Instance.get();
        if (pools == nullptr)
            return;
        SceneObject* rail =
            pools->Spawn(railPoolType, _transform->position(), _transform->rotation(), _transform);
        // A null result leaves the spot empty, so the next SpawnRail call asks the pool again.
        _spawnedRail = rail;
        if (rail != nullptr && spawnWithArrow) {
            if (Rail* r = rail->GetComponent<Rail>())
                r->ArrowOpen();
        }
    } else if (!_spawnedRail->activeSelf()) {
        _spawnedRail->SetActive(true);
    }
}

void RailSpawner::SpawnedRailGathered() {
    // Forgetting the rail makes the next SpawnRail take a new one, and keeps a phase change from
    // hiding the rail being carried.
    _spawnedRail = nullptr;
    _spawnedRailGathered = true;
}

void RailSpawner::RailUsedSoSpawnNewOne() {
    if (!_spawnerDeactivated)
        SpawnRail();
}

void RailSpawner::SpawnOrDeSpawnAccordingToPhase(int phase, TeamColor color) {
    if (color != _railColorToSpawn)
        return;
    if (phase == phaseNo) {
        _spawnerDeactivated = false;
        SpawnRail();
        return;
    }
    // Set even when the spot holds no rail: one gathered earlier may be used up during another
    // phase, and must not bring a new one here.
    _spawnerDeactivated = true;
    // The hidden rail stays held by the spot rather than going back to the pool, so SpawnRail can
    // show the same one again.
    if (SceneObject* rail = _spawnedRail.get())
        rail->SetActive(false);
}

void RailSpawner::CheckContent(FieldContext& context) const {
    RailContentRules::CheckSpawnerColor(_railColorToSpawn, context);
    FieldContext::Scope field(context, "phaseNo");
    RailContentRules::CheckSpawnerPhase(sceneObject(), _railColorToSpawn, phaseNo, context);
}
