/*
 * Carries a rail through its loan: enabling makes it collectable and finds its spot, TryGather
 * gives it to a character, JumpToPlayerStack animates it onto the stack, RailScatter throws it
 * down, and ResetAndDeSpawn restores it and returns it to its pool. railState decides whether it
 * can be gathered, and the stored tweens let the reset end animations still running. The spot is
 * looked up through the parents, so a rail must have its parent before it is enabled.
 */
#include "rails/Rail.h"

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "platform/Random.h"
#include "platform/tween/TweenAnimation.h"
#include "rails/PoolManager.h"
#include "rails/RailContentRules.h"
#include "rails/RailMaterialsManager.h"
#include "rails/RailPrefabsManager.h"
#include "rails/RailSpawner.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void Rail::OnCreated() {
    // Captured before any recolouring, because the reset restores this colour and picks the pool
    // by it: a Blue rail that was scattered as Grey still goes home to the Blue rails.
    _initialTeamColor = teamColor;
    _triggerCollider = GetComponent<SphereCollider>();
    for (TrailRenderer* trail : sceneObject().GetComponentsInChildren<TrailRenderer>(true))
        _trailRenderers.emplace_back(trail);
    _constantForce = GetComponent<ConstantForce>();
    _renderer = GetComponentInChildren<MeshRenderer>(true);
    _collider = GetComponent<BoxCollider>();
    _rigidbody = GetComponent<Rigidbody>();
    // Made with the pools, before play: the arrow's handler list gets room for every rail now.
    EventManager::Get<TutorialCartArrow>()->ReserveListeners(++s_railsMade);
}

// Runs at each loan and undoes what the last gathering left behind, the state and the switched-off
// trigger. OnDisabled removes the listener added here, so rails waiting in the pool do not react
// to the arrow event.
void Rail::OnEnabled() {
    railState = RailState::collectable;
    if (_triggerCollider)
        _triggerCollider->SetEnabled(true);
    EventManager::Get<TutorialCartArrow>()->AddListener(Handler<>(this, &Rail::ArrowClose));
    _railSpawner = GetComponentInParent<RailSpawner>();
}

void Rail::OnFirstRun() {
    const GameTuning& tuning = GameDataManager::Tuning();
    const float radius = tuning.ScatterRadius();
    const float torque = tuning.ScatterTorque();
    // The push is drawn here and reused by later scatters. Only x and z scale with the radius, the
    // upward 8 is fixed: direction (0.6, 0, 0.8) with radius 5 gives the force (3, 8, 4).
    const Vec3 d = Random::insideUnitSphere().normalized();
    _scatterForce = Vec3(d.x * radius, 8.0f, d.z * radius);
    _scatterTorque = d * torque;
}

void Rail::OnFrameStep() {
    if (sceneObject().position().y < kLostHeight) {
        RailUsed();
        ResetAndDeSpawn();
    }
}

void Rail::OnDisabled() {
    EventManager::Get<TutorialCartArrow>()->RemoveListener(Handler<>(this, &Rail::ArrowClose));
}

void Rail::OnDestroyed() {
    --s_railsMade;
    _trailDisableTween.Kill();
}

bool Rail::TryGather() {
    // The state changes right after this test, so a second character touching the rail in the same
    // frame gets false.
    if (railState != RailState::collectable)
        return false;
    railState = RailState::onPlayer;
    if (_triggerCollider)
        _triggerCollider->SetEnabled(false);
    SetPhysicsState(false);
    if (RailSpawner* spawner = _railSpawner.get())
        spawner->SpawnedRailGathered();
    ArrowClose();
    return true;
}

void Rail::SetPhysicsState(bool isActive) {
    if (_collider)
        _collider->SetEnabled(isActive);
    if (_rigidbody)
        _rigidbody->SetIsKinematic(!isActive);
    if (_constantForce)
        _constantForce->SetEnabled(isActive);
}

void Rail::JumpToPlayerStack(Vec3 newLocalPos, float reachedHeight, float duration,
                             const AnimationCurve& ease, SceneObject* railsParent,
                             Vec3 gatherParticleOffset) {
    SceneObject& self = sceneObject();
    // A Ref rather than the raw pointer, because the parent may be destroyed while the rail is in
    // the air; the landing then gets null and shows no burst.
    const Ref<SceneObject> parent(railsParent);
    const Vec3 particleLocalPos = newLocalPos + gatherParticleOffset;
    _jumpTween = Tween::JumpLocal(self, newLocalPos, reachedHeight, 1, duration)
                     .SetEase(ease)
                     .SetTarget(*this)
                     .OnComplete([this, parent, particleLocalPos] {
                         OnGatherJumpLanded(parent.get(), particleLocalPos);
                     });
    // Scale and turn last as long as the jump, so the rail lands at full size and upright.
    _scaleTwen = Tween::Scale(self, Vec3::one(), duration).SetEase(ease);
    _rotationTween = Tween::RotateLocal(self, Vec3::zero(), duration);
}

void Rail::OnGatherJumpLanded(SceneObject* railsParent, Vec3 particleLocalPos) {
    if (teamColor != TeamColor::Grey && railsParent != nullptr && PoolManager::Instance &&
        RailPrefabsManager::Instance) {
        const Pools::Types particle =
            RailPrefabsManager::Instance->GetRailGatherParticle(teamColor);
        if (SceneObject* burst = PoolManager::Instance->Spawn(
                particle, sceneObject().position(), railsParent->rotation(), railsParent)) {
            // Spawn placed the burst in world space; this moves it to the slot plus the offset,
            // measured under the stack's parent. A slot at (0, 2, 0) with offset (0, 0.5, 0) gives
            // (0, 2.5, 0).
            burst->SetLocalPosition(particleLocalPos);
        }
    }
    DisableTrails(0.2f);
}

void Rail::RailScatter() {
    ChangeRailColor(TeamColor::Grey, false);
    DisableTrails(0.0f);
    sceneObject().SetLayer(0);
    // Detached before the physics go on, so the body does not fly as a child of the stack.
    sceneObject().SetParent(nullptr, true);
    railState = RailState::none;
    SetPhysicsState(true);
    StartRoutine(StartFallingAndMakeStateCollectableWhenOnGround());
}

Routine Rail::StartFallingAndMakeStateCollectableWhenOnGround() {
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    if (Rigidbody* body = _rigidbody.get()) {
        const ForceMode mode = GameDataManager::Tuning().ScatterForceMode();
        body->AddForce(_scatterForce, mode);
        body->AddTorque(_scatterTorque, mode);
    }
    // Gives the push time to show as speed; tested at once, a rail that has barely started moving
    // would pass as landed. Without a Rigidbody there is no speed to wait for.
    co_await WaitSeconds(0.1f);
    co_await WaitUntil([this] { return !_rigidbody || _rigidbody->speed() < 1.0f; });
    railState = RailState::collectable;
}

void Rail::ChangeRailColor(TeamColor color, bool changeLayer) {
    if (RailMaterialsManager* materials = RailMaterialsManager::Instance.get()) {
        if (MeshRenderer* body = _renderer.get()) {
            const auto& list = materials->GetRailMaterials(color);
            // One material is the common case: swapped in place, without a new list.
            if (list.size() == 1 && body->sharedMaterials().size() == 1)
                body->SetSharedMaterial(list.front());
            else
                body->SetSharedMaterials(list);
        }
    }
    teamColor = color;
    if (!changeLayer)
        return;
    if (RailPrefabsManager::Instance)
        sceneObject().SetLayer(RailPrefabsManager::Instance->GetRailLayer(color));
    if (RailMaterialsManager::Instance) {
        const std::shared_ptr<Material> trail =
            RailMaterialsManager::Instance->GetTrailMaterial(color);
        for (const Ref<TrailRenderer>& t : _trailRenderers) {
            if (t)
                t->material = trail;
        }
    }
}

void Rail::EnableTrails() {
    for (const Ref<TrailRenderer>& t : _trailRenderers) {
        if (t)
            t->SetEnabled(true);
    }
}

void Rail::DisableTrails(float delay) {
    for (const Ref<TrailRenderer>& t : _trailRenderers) {
        // The call holds the trail's Ref, not the rail, and tests it, since the trail may be gone
        // when the delay ends.
        _trailDisableTween = Tween::DelayedCall(delay, [trail = t] {
            if (trail)
                trail->SetEnabled(false);
        });
    }
}

void Rail::ArrowOpen() {
    if (SceneObject* arrow = arrowSprite.get()) {
        arrow->SetActive(true);
        // Closing paused its bobbing; an arrow shown again bobs again.
        if (TweenAnimation* bob = arrow->GetComponent<TweenAnimation>())
            bob->Play();
    }
}

void Rail::ArrowClose() {
    if (SceneObject* arrow = arrowSprite.get()) {
        if (TweenAnimation* bob = arrow->GetComponent<TweenAnimation>())
            bob->Pause();
        arrow->SetActive(false);
    }
}

void Rail::RailUsed() {
    // A rail that was enabled outside a spot, or whose spot is gone or deactivated, asks for no
    // replacement.
    RailSpawner* spawner = _railSpawner.get();
    if (spawner != nullptr && !spawner->spawnerDeactivated())
        spawner->RailUsedSoSpawnNewOne();
}

void Rail::ResetAndDeSpawn() {
    if (teamColor != _initialTeamColor)
        ChangeRailColor(_initialTeamColor, true);
    RailUsed();
    SetPhysicsState(false);
    if (_trailDisableTween.IsActive())
        _trailDisableTween.Kill(true);
    if (_jumpTween.IsActive())
        _jumpTween.Kill();
    if (_scaleTwen.IsActive())
        _scaleTwen.Kill(true);
    if (_rotationTween.IsActive())
        _rotationTween.Kill(true);
    DisableTrails(0.0f);
    // The jump scaled the rail to 1, so the next loan needs its initial scale back. This comes
    // after the scale tween has ended, as a running tween would overwrite it.
    sceneObject().SetLocalScale(_initialScale);
    // Last step, because Despawn deactivates the object and so triggers OnDisabled. If either
    // manager is missing, the rail is reset but stays in the scene.
    if (PoolManager::Instance && RailPrefabsManager::Instance) {
        PoolManager::Instance->Despawn(
            RailPrefabsManager::Instance->GetRailPoolType(_initialTeamColor), &sceneObject());
    }
}

void Rail::CheckContent(FieldContext& context) const {
    RailContentRules::CheckRail(*this, context);
}
