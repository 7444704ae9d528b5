#pragma once
// One collectable track piece, lent out by a pool. The rail decides three things itself: whether
// it may be gathered now, how it flies and lands when scattered, and how it resets and goes back
// to the pool of its initial colour. Everything else (the jump onto a stack, the flight into a
// cart and onto the track) is done to it by others through the operations below.
//
// States (a small state machine):
//   (pool) --enabled by the pool--> collectable --TryGather--> onPlayer --RailScatter--> none
//   none --falling routine: speed below 1--> collectable;  any --ResetAndDeSpawn--> (pool)
// Physics: collectable at a spot it keeps the physics it had (a fresh copy falls as the template
// says; one back from the pool is kinematic with its box off) and its trigger is on; onPlayer it
// is kinematic with both colliders off; scattered it is a free body touched through its box, its
// trigger off until it is pooled and enabled again.

#include <vector>

#include "game/TeamColor.h"
#include "platform/AnimationCurve.h"
#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"
#include "platform/Tween.h"

class RailSpawner;

class Rail : public Component {
    TL_COMPONENT(Rail)
public:
    enum class RailState : int32_t {
        none = 0,  // flying after a scatter
        collectable = 1,
        onPlayer = 2,  // gathered: on a stack, in the air, in a cart
    };

    // --- state
    RailState railState = RailState::none;
    // The current colour; the template's value is the rail's colour for life (its pool).
    TeamColor teamColor = TeamColor::Blue;
    // Arrow marker above the rail (tutorial levels), with a looping tween of its own.
    Ref<SceneObject> arrowSprite;

    // --- gathering (the characters' gatherers call these)
    // True once: collectable becomes onPlayer, the trigger and the physics go off and the spot
    // forgets the rail. False, changing nothing, in any other state.
    bool TryGather();
    // Onto any character's stack, the player's or a computer's. The caller has made the rail a
    // child of `railsParent`. Jumps to `newLocalPos`, scales to 1
    // and turns upright; on landing shows the colour's gather burst (not for Grey) at
    // `newLocalPos` + `gatherParticleOffset` and switches the trails off 0.2 s later.
    void JumpToPlayerStack(Vec3 newLocalPos, float reachedHeight, float duration,
                           const AnimationCurve& ease, SceneObject* railsParent,
                           Vec3 gatherParticleOffset);
    // Drops the rail as a free Grey rail on layer 0 that any team may gather once it has landed.
    void RailScatter();
    // Body materials from the catalogue; with `changeLayer` also the layer and trail material.
    void ChangeRailColor(TeamColor color, bool changeLayer);

    // --- looks
    void EnableTrails();
    // Switches each trail off after `delay` seconds of game time.
    void DisableTrails(float delay);
    void ArrowOpen();
    void ArrowClose();

    // --- physics and life
    // Box collider and constant force on, body dynamic (true); or all off, kinematic (false).
    void SetPhysicsState(bool isActive);
    // Tells the spot the rail was used up, so it puts a new one down (unless out of phase).
    void RailUsed();
    // Back to the initial colour, physics off, tweens ended, initial scale, into its pool.
    void ResetAndDeSpawn();
    Routine StartFallingAndMakeStateCollectableWhenOnGround();

    // --- inspection
    TeamColor initialTeamColor() const { return _initialTeamColor; }
    RailSpawner* railSpawner() const { return _railSpawner.get(); }
    Vec3 scatterForce() const { return _scatterForce; }
    Vec3 scatterTorque() const { return _scatterTorque; }
    Vec3 initialScale() const { return _initialScale; }

    // Heights below this are outside the world: the rail resets itself.
    static constexpr float kLostHeight = -250.0f;

    TL_FIELDS(Rail, t) {
        t.Field("teamColor", &Rail::teamColor);
        t.Field("arrowSprite", &Rail::arrowSprite);
        t.Field("initialScale", &Rail::_initialScale).Size();
    }
    // A rail needs its rigid body, constant force, solid box, sphere trigger and a renderer.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnFrameStep() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void OnGatherJumpLanded(SceneObject* railsParent, Vec3 particleLocalPos);

    Ref<SphereCollider> _triggerCollider;
    Ref<BoxCollider> _collider;
    Ref<RailSpawner> _railSpawner;
    Ref<Rigidbody> _rigidbody;
    Vec3 _scatterForce;
    Vec3 _scatterTorque;
    Ref<MeshRenderer> _renderer;
    Ref<ConstantForce> _constantForce;
    std::vector<Ref<TrailRenderer>> _trailRenderers;
    Tween _trailDisableTween;
    Tween _jumpTween;
    Tween _scaleTwen;
    Tween _rotationTween;
    TeamColor _initialTeamColor = TeamColor::Blue;
    Vec3 _initialScale = Vec3(1.4f, 1.4f, 1.4f);
    // Rails made and not yet destroyed: every one may be lent out (and listening) at once.
    static inline size_t s_railsMade = 0;
};

TL_ENUM_NAMES(Rail::RailState, {Rail::RailState::none, "none"},
              {Rail::RailState::collectable, "collectable"},
              {Rail::RailState::onPlayer, "onPlayer"});
