/*
 * Each enable plays the particles, if there are any, and starts a routine that waits and then
 * despawns the object; without a pool manager nothing is handed back.
 */
#include "feedback/DisableAfterSeconds.h"

#include "rails/PoolManager.h"

void DisableAfterSeconds::OnCreated() {
    _particleSystem = GetComponent<ParticleEffect>();
}

void DisableAfterSeconds::OnEnabled() {
    if (ParticleEffect* particles = _particleSystem.get())
        particles->Play();
    StartRoutine(BackToPoolAfterLifetime());
}

Routine DisableAfterSeconds::BackToPoolAfterLifetime() {
    co_await WaitSeconds(seconds);
    if (PoolManager::Instance)
        PoolManager::Instance->Despawn(poolType, &sceneObject());
}
