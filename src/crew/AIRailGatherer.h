#pragma once
// A computer-driven character: the miners and foot boys of Red and Green, and the Blue foot boy
// that helps the player. It walks to the nearest rail its layer mask lets it see, gathers up to
// its capacity, walks to its cart and unloads, gets in when its team starts pushing and out when
// the team leaves, speeds up while its team lags behind the player's, and ends on the podium.
//
// One state machine (AIState), advanced by the frame step, by contacts and by the team's events:
//   None/RailGathered/Idle --StartGathering finds a rail--> TravelingToRail
//   TravelingToRail --within 1.0 of the target--> RailGathered, then StartGathering
//   any --gathered with room left--> RailGathered, then StartGathering
//   any --full--> TravelingToCart --touches the cart--> UnloadingAtCart --stack empty-->
//     StartGathering(true)
//   any --own AIToCart (or, miner, CartHasEnoughResources...)--> TravelingToCartToGetIn
//     --touches the cart or an "AIJumpCollider"--> InCart --own AILeaveCart, EnterCartDuration
//     later--> StartGathering(false)
//   StartGathering finds nothing: a miner goes to get in, a foot boy parks (Idle) or brings what
//     it carries (TravelingToCart)
//   GameFinishedATeamWon --> Idle at the podium
// Only TravelingToRail, TravelingToCart and TravelingToCartToGetIn move the character.
//
// Walks steer round what stands in the way (crew/WalkSteering.h): solid props, and gates that
// would cut the stack carried. A walk that still makes no headway for stuckSeconds (a wall, a
// gap, a rail on a ledge) gives up: a walk to a rail turns into a walk to the cart, a walk to the
// cart ends with the character put beside it, as a fall out of the world does. So no character
// freezes the race.

#include <array>
#include <cstdint>

#include "crew/RailGatherer.h"
#include "crew/WalkSteering.h"
#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/LayerMask.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"
#include "platform/Tween.h"

class Collider;
class SplineCoupleHandler;

class AIRailGatherer : public RailGatherer {
    TL_COMPONENT(AIRailGatherer)

    enum class AIState : int32_t {
        None = 0,
        TravelingToRail = 1,
        RailGathered = 2,
        TravelingToCart = 3,
        UnloadingAtCart = 4,
        TravelingToCartToGetIn = 5,
        InCart = 6,
        Idle = 7,
    };

    // What the rail search holds at most: more than a yard holds in range (two phases of 48
    // rails, two colliders each, and what lies on Default). A search that overlapped more would
    // see whichever part the physics lists first, and head for the nearest of those only.
    static constexpr int kRailSearchCapacity = 512;
    // Below this height the character is outside the world and is put back behind its cart.
    static constexpr float kLostHeight = -100.0f;

    // --- designer settings
    int32_t capacity = 10;
    // Walking speed in units per second; raised by catch-up, reset when the team starts a phase.
    float speed = 5.0f;
    int32_t gatherRange = 50;
    // Layers the rail search sees: the team's rail layer, and Default for scattered Grey rails.
    LayerMask railMask;
    // Shown or hidden by the tutorial's wait for the cart arrow.
    Ref<SceneObject> tutorialWaitFor;
    // Steered by a manual controller: touching the cart puts it in at once.
    bool isManuelControl = false;
    // Seconds a walk may make no headway before the character gives up on its target.
    float stuckSeconds = 3.0f;

    TL_FIELDS(AIRailGatherer, t) {
        AddRailGathererFields(t);
        t.Field("capacity", &AIRailGatherer::capacity).Min(1);
        t.Field("speed", &AIRailGatherer::speed).Above(0).Speed();
        t.Field("gatherRange", &AIRailGatherer::gatherRange).Min(0).Size();
        t.Field("railMask", &AIRailGatherer::railMask);
        t.Field("tutorialWaitFor", &AIRailGatherer::tutorialWaitFor);
        t.Field("isManuelControl", &AIRailGatherer::isManuelControl);
        t.Field("stuckSeconds", &AIRailGatherer::stuckSeconds).Above(0).Duration();
    }
    // A computer character needs a rail mask that sees something, a character controller and,
    // in a level, a Team above it (whose cart it walks to; the Team's own check refuses a team
    // without one).
    void CheckContent(FieldContext& context) const;

    // --- the state machine
    AIState aiState() const { return _aiState; }
    // Looks for a rail and heads for it; nothing while heading for the cart.
    void StartGathering(bool toIdleIfEmpty);
    // Whether a rail was found; sets the target. An empty search sends a miner to get in and
    // parks a foot boy (or sends it to unload).
    bool FindNearestRail(bool toIdleIfEmpty);
    void MoveToNearestRail();
    void MoveToCart();
    // Gathers only while there is room (and always on the way to get in).
    void GatherRail(Rail& gatheredRail) override;
    bool IsCapacityFull() const;
    Vec3 nearestRailPos() const { return _nearestRailPos; }
    float initialSpeed() const { return _initialSpeed; }
    float speedToCartToGetIn() const { return _speedToCartToGetIn; }

    // --- team events
    // Handler of AITravelToCart: a foot boy brings what it carries whenever its miner unloads.
    void TravelToCart(TeamColor color);
    // Handler of AIToCart.
    void MoveToCartToGetIn(TeamColor color);
    // Handler of CartHasEnoughResourcesForAIToStartPushing.
    void MoveToCartToGetInMiners(TeamColor color);
    // Handler of AILeaveCart.
    void GetOutOfCart(TeamColor color);
    void StopActionQueues();
    Routine WaitUntilRailsAreEmpty();
    // Gates: rails added past the capacity are still gathered for 0.2 s.
    void IncreaseStackByAmount(int amount) override;
    // Handler of GameFinishedATeamWon: the podium by rank.
    void TravelToFinish(TeamColor color) override;
    // Handler of BlueTeamTransitioned.
    void ToCatchUpSpeed(int blueTeamPhase);
    // Handler of ResetSpeedForTeam.
    void ToInitialSpeed(TeamColor color);
    // Handler of TutorialWaitForArrow.
    void ToggleWaitForTutorial();
    // Handler of StopGame.
    void StopEverything();
    // The podium place of this character when `winner` has won (1-based).
    int PodiumRank(TeamColor winner);

protected:
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDisabled() override;
    void OnFrameStep() override;
    void OnTriggerEntered(Collider& other) override;
    void OnTriggerStaying(Collider& other) override;
    void OnControllerHit(const ControllerHit& hit) override;

private:
    // Adds (or removes) the handlers of the team events.
    void Listen(bool on);
    void GetIn();
    // Getting in when heading for the cart and touching it (or a place to jump in from).
    void TryGetInOnContact(SceneObject& other);
    void FaceAlong(Vec3 direction);
    // The way to walk to `target` round what stands between (`goal`, the object walked to, never
    // counts as in the way).
    Vec3 SteerTowards(Vec3 target, const SceneObject* goal);
    // Gives up a walk that has made no headway for stuckSeconds.
    void WatchHeadway();
    // Where the walk under way leads: the rail, or the cart.
    Vec3 WalkTarget() const;
    int CurrentTeamPhase() const;

    float _speedToCartToGetIn = 0.0f;
    Vec3 _nearestRailPos;
    AIState _aiState = AIState::None;
    Tween _queuedStartGatheringAction;
    Tween _ignoreMaxTween;
    RoutineHandle _waitUntilStackEmpty;
    std::array<Collider*, kRailSearchCapacity> _currentRailColliders{};
    bool _gameStopped = false;
    bool _ignoringMaxBecauseOfMultiplier = false;
    float _initialSpeed = 0.0f;
    Ref<SplineCoupleHandler> _splineCoupleHandler;
    WalkSteering _steering;
    // Headway watch: where the target of the walk was when it last made progress, how far, and
    // since when.
    Vec3 _headwayTarget;
    float _headwayDistance = 0.0f;
    float _headwaySince = 0.0f;
    AIState _headwayState = AIState::None;
};

TL_ENUM_NAMES(AIRailGatherer::AIState, {AIRailGatherer::AIState::None, "None"},
              {AIRailGatherer::AIState::TravelingToRail, "TravelingToRail"},
              {AIRailGatherer::AIState::RailGathered, "RailGathered"},
              {AIRailGatherer::AIState::TravelingToCart, "TravelingToCart"},
              {AIRailGatherer::AIState::UnloadingAtCart, "UnloadingAtCart"},
              {AIRailGatherer::AIState::TravelingToCartToGetIn, "TravelingToCartToGetIn"},
              {AIRailGatherer::AIState::InCart, "InCart"}, {AIRailGatherer::AIState::Idle, "Idle"});
