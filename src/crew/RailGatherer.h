#pragma once
// The part of every character that collects rails: the stack on its back (last in, first out),
// gathering by touch (its own colour and Grey), throwing into its team's cart while touching it,
// the jumps into and out of the cart, the fight with characters of other teams (the smaller stack
// falls and scatters), multiplier gates, the podium at the end. The player's Blue miner uses it
// as it is; computer characters use AIRailGatherer, which overrides the virtual operations.
//
// States: on foot -> EnterCart -> entering (inCart) -> in cart -> own CartExited -> leaving
// (inCart until EnterCartDuration of real time later) -> on foot; fallen for CharacterFallDuration
// after FallDown; at the podium after TeleportToFinalLocation.

#include <cstdint>
#include <limits>
#include <vector>

#include "game/TeamColor.h"
#include "platform/AnimationCurve.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/tween/Ease.h"

class AnimationsHandler;
class Cart;
class CartAttachedPeopleController;
class CharacterController;
class Collider;
class PlayerMovementControllerOmniDirectional;
class Rail;
class Team;

class RailGatherer : public Component {
    TL_COMPONENT(RailGatherer)

    // --- designer settings
    TeamColor teamColor = TeamColor::None;
    bool isMainPlayer = false;
    bool isFootBoy = false;
    float distanceBetweenGatheredRails = 0.2f;
    // The alternative layout: columns of stackHeightForCPI rails, each column further back.
    int32_t stackHeightForCPI = 15;
    float columnOffsetForCPI = 0.5f;
    bool stackBackwardsCPI = false;
    // The flight of a gathered rail onto the stack.
    float reachedHeight = 5.0f;
    float duration = 0.5f;
    AnimationCurve ease;
    // The jumps into and out of the cart.
    float enterCartJumpPower = 0.0f;
    Ease enterCartEase = Ease::OutQuad;
    Ease exitCartEase = Ease::OutQuad;
    float cartRailThrowInterval = 0.2f;
    float exitLandingBackwardsOffsetMultiplier = 2.5f;
    Vec3 gatherParticleOffset = Vec3(0.0f, 0.0f, -0.5f);
    // Holder on the back; stacked rails are its children.
    Ref<SceneObject> railsParent;
    bool isTutorial = false;
    int32_t tutorialGatherAmount = 6;

    template <class T>
    static void AddRailGathererFields(FieldTable<T>& t) {
        t.Field("teamColor", &T::teamColor);
        t.Field("isMainPlayer", &T::isMainPlayer);
        t.Field("isFootBoy", &T::isFootBoy);
        t.Field("distanceBetweenGatheredRails", &T::distanceBetweenGatheredRails).Size();
        t.Field("stackHeightForCPI", &T::stackHeightForCPI).Min(1);
        t.Field("columnOffsetForCPI", &T::columnOffsetForCPI).Size();
        t.Field("stackBackwardsCPI", &T::stackBackwardsCPI);
        t.Field("reachedHeight", &T::reachedHeight).Position();
        t.Field("duration", &T::duration).Min(0).Duration();
        t.Field("ease", &T::ease);
        t.Field("enterCartJumpPower", &T::enterCartJumpPower).Size();
        t.Field("enterCartEase", &T::enterCartEase);
        t.Field("exitCartEase", &T::exitCartEase);
        t.Field("cartRailThrowInterval", &T::cartRailThrowInterval).Min(0).Duration();
        t.Field("exitLandingBackwardsOffsetMultiplier", &T::exitLandingBackwardsOffsetMultiplier)
            .Ratio();
        t.Field("gatherParticleOffset", &T::gatherParticleOffset).Position();
        t.Field("railsParent", &T::railsParent).Required();
        t.Field("isTutorial", &T::isTutorial);
        t.Field("tutorialGatherAmount", &T::tutorialGatherAmount).Min(0);
    }
    TL_FIELDS(RailGatherer, t) { AddRailGathererFields(t); }

    // --- state
    // The cart of the character's team (its Team's), found when first run.
    Ref<Cart> TeamCart;
    // The carried rails; back() is the top, the last gathered.
    std::vector<Ref<Rail>> GatheredRails;
    bool tutorialCapacityMaxEventSent = false;
    bool tutorialCartEnterEventSent = false;
    bool tutorialCartEnterEventSentSecondTime = false;
    bool fellDown = false;

    // Room reserved for the stack: a steady frame of gathering allocates nothing below this.
    static constexpr int kStackCapacity = 64;

    // In the cart, jumping into it, or just jumped out of it.
    bool inCart() const { return _inCart; }
    int StackSize() const { return static_cast<int>(GatheredRails.size()); }

    // --- gathering and the cart
    virtual void GatherRail(Rail& gatheredRail);
    // The top rail into TeamCart, at most one per cartRailThrowInterval.
    void ThrowRailToCart();
    void EnterCart(Vec3 localPosOnCart, bool executeEvent);
    // Handler of CartExited.
    void ExitCart(TeamColor color, bool isRightSide);

    // --- fights and gates
    // `knockedDownBy`: the team whose bigger stack won the fight (None outside a fight).
    void ScatterAllRails(TeamColor knockedDownBy = TeamColor::None);
    virtual void FallDown();
    virtual void IncreaseStackByAmount(int amount);
    void DecreaseStackByAmount(int amount);
    // The stack size a gate's result asks for: truncated toward zero; a result that is not finite
    // keeps the current size, a negative one empties the stack.
    static int GateTarget(float gateResult, int currentSize);

    // --- events and the end
    // Handler of BlueTeamCantEnterCart.
    void CantEnterCartForXDuration(float cantEnterDuration);
    // Handler of SetCameraDegrees.
    void SetCameraDegreesThroughPlayerFollower(float degrees);
    // Handler of GameFinishedATeamWon.
    virtual void TravelToFinish(TeamColor color);
    // ranking is 1-based.
    void TeleportToFinalLocation(int ranking);
    // True while the stack holds at least tutorialGatherAmount rails; the first time, in the
    // tutorial, raises TutorialCartArrow.
    bool CheckForTutorialAmountGathered();

    // Local position on the stack of the rail that comes after `n` rails.
    Vec3 StackPosition(int n) const;

    // The character's team, found when first run (null for a character outside every team, such
    // as a stand-in that only gathers and fights: it has no cart).
    Team* team() const { return _team.get(); }
    // In a level, the player's character stands in its team's yard.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDisabled() override;
    void OnTriggerEntered(Collider& other) override;
    void OnTriggerStaying(Collider& other) override;
    void OnControllerHit(const ControllerHit& hit) override;
    void OnLateFrameStep() override;

    // For subclasses: the cached pieces.
    Ref<AnimationsHandler> _animationsHandler;
    Ref<CharacterController> _characterController;
    Ref<PlayerMovementControllerOmniDirectional> _movementController;
    Tween _jumpTween;
    bool _cantEnterCart = false;
    bool _inCart = false;
    float _lastThrownTime = -std::numeric_limits<float>::infinity();

    // The crew controller of TeamCart.
    CartAttachedPeopleController* TeamCrew() const;

    Ref<Team> _team;

private:
    void SubscribeEvents();
    void UnsubscribeEvents();

    Tween _cantEnterTween;
    Tween _inCartResetTween;
    Tween _fallTween;
    Tween _getUpTween;
    Tween _followerTurn;
};
