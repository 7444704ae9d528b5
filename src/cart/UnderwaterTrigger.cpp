/*
 * Raises one of two events, chosen by isExit, on the player's contact.
 */
#include "cart/UnderwaterTrigger.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Physics.h"

using vexoEventSystem::EventManager;

void UnderwaterTrigger::OnTriggerEntered(Collider& other) {
    // The active check drops further contacts reported after the object has switched itself off.
    if (!sceneObject().activeInHierarchy() || !other.sceneObject().CompareTag("Player"))
        return;
    if (isExit)
        EventManager::Get<UnderwaterExited>()->Execute();
    else
        EventManager::Get<UnderwaterEntered>()->Execute();
    sceneObject().SetActive(false);
}
