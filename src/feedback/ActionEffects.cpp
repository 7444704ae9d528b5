/*
 * Answers gameplay events with particle bursts at the positions they carry, and asks for a camera
 * shake after some of them. OnCreated fills one pool of bursts per kind, and the handlers that
 * OnEnabled registers all go through Play, which takes the next copy from the pool. Until a pool
 * is filled, Play does nothing for that kind. The pools, cursors and play counts are all indexed
 * by the numeric value of Kind.
 */
#include "feedback/ActionEffects.h"

#include <string>

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "events/Handler.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void ActionEffects::OnCreated() {
    // Must stay in the order of Kind, since the same index picks the look and the pool. Copies are
    // numbered from 1: Landing1, Landing2.
    const char* names[kKinds] = {"Landing", "Fight", "Splash", "Crash"};
    for (int k = 0; k < kKinds; ++k) {
        const BurstLook& look = LookOf(static_cast<Kind>(k));
        auto& copies = _bursts[static_cast<size_t>(k)];
        copies.clear();
        for (int i = 0; i < look.copies; ++i) {
            SceneObject& o =
                SceneObject::Create(std::string(names[k]) + std::to_string(i + 1), &sceneObject());
            ParticleEffect& burst = o.AddComponent<ParticleEffect>();
            look.ApplyTo(burst);
            copies.emplace_back(&burst);
        }
    }
}

void ActionEffects::OnEnabled() {
    EventManager::Get<RailLandedOnTrack>()->AddListener(
        Handler<TeamColor, float, float, float>(this, &ActionEffects::RailLanded));
    EventManager::Get<StackScattered>()->AddListener(
        Handler<TeamColor, int, float, float, float>(this, &ActionEffects::StackLost));
    EventManager::Get<WaterSplashed>()->AddListener(
        Handler<float, float, float>(this, &ActionEffects::Splashed));
    EventManager::Get<ObjectBroken>()->AddListener(
        Handler<float, float, float>(this, &ActionEffects::Broken));
}

// Each handler is built again from the same receiver and operation, which makes it equal to the
// one added. A listener added in OnEnabled needs its match here, or the event would keep calling
// this component while it is disabled.
void ActionEffects::OnDisabled() {
    EventManager::Get<RailLandedOnTrack>()->RemoveListener(
        Handler<TeamColor, float, float, float>(this, &ActionEffects::RailLanded));
    EventManager::Get<StackScattered>()->RemoveListener(
        Handler<TeamColor, int, float, float, float>(this, &ActionEffects::StackLost));
    EventManager::Get<WaterSplashed>()->RemoveListener(
        Handler<float, float, float>(this, &ActionEffects::Splashed));
    EventManager::Get<ObjectBroken>()->RemoveListener(
        Handler<float, float, float>(this, &ActionEffects::Broken));
}

const BurstLook& ActionEffects::LookOf(Kind kind) const {
    switch (kind) {
        case Kind::Landing:
            return landing;
        case Kind::Fight:
            return fight;
        case Kind::Splash:
            return splash;
        case Kind::Crash:
            break;
    }
    return crash;
}

void ActionEffects::Play(Kind kind, Vec3 at) {
    const size_t k = static_cast<size_t>(kind);
    auto& copies = _bursts[k];
    if (copies.empty())
        return;
    int& next = _next[k];
    // Brings the cursor back into range should the pool have been rebuilt with fewer copies. With
    // three copies the turns run 0, 1, 2, 0, so a fourth burst reuses the first copy even if it is
    // still playing.
    next %= static_cast<int>(copies.size());
    ParticleEffect* burst = copies[static_cast<size_t>(next)].get();
    next = (next + 1) % static_cast<int>(copies.size());
    // The cursor has already moved on, so a copy that is gone costs one burst, uncounted, and the
    // next call tries the following copy.
    if (burst == nullptr)
        return;
    // Moved before it is played, so that the burst starts at the new place.
    burst->sceneObject().SetPosition(at + LookOf(kind).offset);
    burst->Play();
    ++_played[k];
}

void ActionEffects::Shake() {
    ++_shakes;
    EventManager::Get<CameraShake>()->Execute();
}

void ActionEffects::RailLanded(TeamColor, float x, float y, float z) {
    Play(Kind::Landing, Vec3(x, y, z));
}

void ActionEffects::StackLost(TeamColor, int, float x, float y, float z) {
    const Vec3 at(x, y, z);
    Play(Kind::Fight, at);
    // Without a main camera the burst still plays but nothing shakes. The distance includes
    // height, and one exactly equal to fightShakeRange still shakes.
    const Camera* camera = Camera::main();
    if (camera != nullptr &&
        Vec3::Distance(camera->sceneObject().position(), at) <= fightShakeRange)
        Shake();
}

void ActionEffects::Splashed(float x, float y, float z) {
    Play(Kind::Splash, Vec3(x, y, z));
}

void ActionEffects::Broken(float x, float y, float z) {
    Play(Kind::Crash, Vec3(x, y, z));
    // No distance test here, unlike a lost fight: a break shakes the camera however far away it
    // is.
    if (shakeOnCrash)
        Shake();
}
