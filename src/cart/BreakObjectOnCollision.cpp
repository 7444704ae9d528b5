/*
 * Turns a fast enough trigger entry into a one-time break. The fracture bodies are gathered at
 * creation; a qualifying entry, or a direct call to Break, announces the event, hides the intact
 * renderer and releases those bodies.
 */
#include "cart/BreakObjectOnCollision.h"

#include <charconv>
#include <string>

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"

void BreakObjectOnCollision::OnCreated() {
    _rigidbodies.clear();
    if (parentOfFractures) {
        for (Rigidbody* body : parentOfFractures->GetComponentsInChildren<Rigidbody>(true))
            _rigidbodies.emplace_back(body);
    }
}

void BreakObjectOnCollision::OnTriggerEntered(Collider& other) {
    if (!other.sceneObject().CompareTag("Boss"))
        return;
    const Rigidbody* body = other.attachedRigidbody();
    // With no body found either way the speed counts as 0, which cannot exceed a threshold of 0 or
    // more.
    if (body == nullptr)
        body = other.sceneObject().GetComponent<Rigidbody>();
    const float speed = body != nullptr ? body->speed() : 0.0f;
    char number[32];
    const auto written = std::to_chars(number, number + sizeof(number), speed);
    Log::Info("speed " + std::string(number, written.ptr));
    if (speed > otherObjectSpeedNeededToBreak)
        Break();
}

void BreakObjectOnCollision::Break() {
    if (_broken)
        return;
    // Set before the event goes out, so a listener that calls Break again returns at once.
    _broken = true;
    const Vec3 at = sceneObject().position();
    vexoEventSystem::EventManager::Get<ObjectBroken>()->Execute(at.x, at.y, at.z);
    if (_rendererToDisable)
        _rendererToDisable->SetEnabled(false);
    for (const Ref<Rigidbody>& body : _rigidbodies) {
        if (body)
            body->SetIsKinematic(false);
    }
}
