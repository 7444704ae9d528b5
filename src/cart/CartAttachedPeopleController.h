#pragma once
// The crew of a cart: which of its team's two characters ride it, summed up in one crew state
// that the cart's speed and its rail laying read; the crew's animations on the cart (their
// playback following the cart's speed); the entry zones and the exit area of the player's cart.
//
// A rider counts as aboard EnterCartDuration seconds (real time) after it asked to attach: the
// length of its jump into the cart.
//
// Content check: the cart's handle (the first animator on the cart or below it) must answer
// "UpAndDown" and "UpAndDownEnd", and the player's cart needs both entry zones, tagged
// "CartEntryPoint", and an exit area.

#include <cstdint>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class Animator;
class AnimationsHandler;
class CartMovement;
class RailGatherer;

class CartAttachedPeopleController : public Component {
    TL_COMPONENT(CartAttachedPeopleController)

    enum class CartPeopleState : int32_t {
        NoneAttached = 1,
        JustMinerAttachedAndPushing = 3,  // exactly one rider, the miner or the foot boy
        BothAttachedAndPushing = 5,
        SettingRail = 7,  // both ride and the foot boy throws a rail onto the track
    };

    // --- designer-set
    CartPeopleState cartPeopleState = CartPeopleState::NoneAttached;
    // Seconds a rail throw lasts at most.
    float railThrowAnimationTime = 0.0f;
    Ref<SceneObject> entryPointLeft;
    Ref<SceneObject> entryPointRight;
    Ref<SceneObject> exitArea;
    // Height of the exit area above the track.
    float exitAreaHeightOffset = 0.0f;
    // Computer-driven: the entry zones and the exit area are left alone.
    bool isAI = false;

    // --- the handle's triggers
    static constexpr const char* kUpAndDown = "UpAndDown";
    static constexpr const char* kUpAndDownEnd = "UpAndDownEnd";

    // --- riders
    // Aboard after EnterCartDuration seconds of real time.
    void AttachMiner(RailGatherer& miner);
    void AttachFootBoy(RailGatherer& footBoy);
    // At once; no-ops when nobody rides in that seat. The miner leaving ends the crew state.
    void DetachMiner();
    void DetachFootBoy();
    // Every team's cart drops its riders when a team wins; the colour is not read.
    void DetachEveryone(TeamColor color);
    RailGatherer* GetMiner() const { return _minerAttached.get(); }
    RailGatherer* GetFootBoy() const { return _footBoyAttached.get(); }
    AnimationsHandler* minerAnimator() const { return _minerAnimator.get(); }
    AnimationsHandler* footBoyAnimator() const { return _footBoyAnimator.get(); }

    // --- animations
    // Playback speeds from |cart speed| / the speed cap, every frame the team's miner rides.
    void SetAnimationsSpeed(float cartSpeedPercentage);
    // Back to pushing at normal speed (a transition starts, the cart rolls back).
    void JustPush();
    // The foot boy throws a rail onto the track: SettingRail for railThrowAnimationTime at most.
    void SetRailAnimations();
    // The foot boy's throw ended (the event at the end of its animation): back to pushing.
    void RailAnimationFinished();
    Animator* handleAnimator() const { return _handleAnimator.get(); }

    // --- state
    bool IsCartFullSpeed() const {
        return cartPeopleState == CartPeopleState::BothAttachedAndPushing;
    }
    float throwingTimeLeft() const { return _throwingTimeLeft; }

    // --- the player's cart
    // Shows or hides the two entry zones (not the exit area); nothing on a computer cart.
    void SetEntryAndExitAreaActiveness(bool active);

    TL_FIELDS(CartAttachedPeopleController, t) {
        t.Field("cartPeopleState", &CartAttachedPeopleController::cartPeopleState);
        t.Field("railThrowAnimationTime", &CartAttachedPeopleController::railThrowAnimationTime)
            .Min(0)
            .Duration();
        t.Field("entryPointLeft", &CartAttachedPeopleController::entryPointLeft);
        t.Field("entryPointRight", &CartAttachedPeopleController::entryPointRight);
        t.Field("exitArea", &CartAttachedPeopleController::exitArea);
        t.Field("exitAreaHeightOffset", &CartAttachedPeopleController::exitAreaHeightOffset)
            .Position();
        t.Field("isAI", &CartAttachedPeopleController::isAI);
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnFrameStep() override;
    void OnLateFrameStep() override;
    void OnDisabled() override;

private:
    void MinerLanded(RailGatherer* miner);
    void FootBoyLanded(RailGatherer* footBoy);
    void PlaceExitArea();

    float _throwingTimeLeft = 0.0f;
    Ref<Animator> _handleAnimator;
    Ref<RailGatherer> _minerAttached;
    Ref<RailGatherer> _footBoyAttached;
    Ref<AnimationsHandler> _minerAnimator;
    Ref<AnimationsHandler> _footBoyAnimator;
    Ref<CartMovement> _cartMovement;
};

TL_ENUM_NAMES(CartAttachedPeopleController::CartPeopleState,
              {CartAttachedPeopleController::CartPeopleState::NoneAttached, "NoneAttached"},
              {CartAttachedPeopleController::CartPeopleState::JustMinerAttachedAndPushing,
               "JustMinerAttachedAndPushing"},
              {CartAttachedPeopleController::CartPeopleState::BothAttachedAndPushing,
               "BothAttachedAndPushing"},
              {CartAttachedPeopleController::CartPeopleState::SettingRail, "SettingRail"});
