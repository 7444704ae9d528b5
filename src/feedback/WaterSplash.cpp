/*
 * Sends a tagged passer's x and z with the water's own height: an object at y 2 with surfaceHeight
 * 0.5 splashes at 2.5.
 */
#include "feedback/WaterSplash.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Physics.h"

void WaterSplash::OnTriggerEntered(Collider& other) {
    const SceneObject& passer = other.sceneObject();
    if (!passer.CompareTag("Player") && !passer.CompareTag("AI"))
        return;
    const Vec3 at = passer.position();
    vexoEventSystem::EventManager::Get<WaterSplashed>()->Execute(
        at.x, sceneObject().position().y + surfaceHeight, at.z);
}
