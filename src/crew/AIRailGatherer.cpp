#include "crew/AIRailGatherer.h"

#include <cmath>
#include <limits>

#include "cart/Cart.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/AnimationsHandler.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "game/GameManager.h"
#include "game/RaceStats.h"
#include "game/Team.h"
#include "platform/CharacterController.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "rails/Rail.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {
// Within this distance of its target rail the character counts as there.
constexpr float kArrivedDistance = 1.0f;
// Headway smaller than this does not count as progress.
constexpr float kHeadwayDistance = 0.25f;
// Rails added by a gate are gathered past the capacity for this long.
constexpr float kIgnoreMaxSeconds = 0.2f;
// A character lost outside the world comes back this far behind its cart along world z.
constexpr float kBehindCart = 4.0f;
// A walk to the cart that makes less than this share of its stride is caught on something.
constexpr float kCaughtShare = 0.25f;

bool Moving(AIRailGatherer::AIState s) {
    using S = AIRailGatherer::AIState;
    return s == S::TravelingToRail || s == S::TravelingToCart || s == S::TravelingToCartToGetIn;
}
}  // namespace

void AIRailGatherer::CheckContent(FieldContext& context) const {
    RailGatherer::CheckContent(context);
    if (railMask.value == 0) {
        FieldContext::Scope field(context, "railMask");
        context.Error("sees no layer: the character would never find a rail");
    }
    if (GetComponent<CharacterController>() == nullptr)
        context.Error("a computer character needs a CharacterController on its object to walk");
    // A computer character outside every team has no cart: it would walk for ever and never
    // unload nor get in. A prefab may leave the team to its scenes.
    if (context.isSceneDocument() && Team::InDocument(*this, context) == nullptr)
        context.Error(
            "a computer character must belong to a Team (below it, or one of its members): "
            "without its cart it could never unload nor get in");
}

// --- lifecycle

void AIRailGatherer::OnEnabled() {
    // These replace the player's subscriptions: no BlueTeamCantEnterCart, no SetCameraDegrees.
    Listen(true);
}

void AIRailGatherer::Listen(bool on) {
    const auto set = [on](auto* event, const auto& handler) {
        if (on)
            event->AddListener(handler);
        else
            event->RemoveListener(handler);
    };
    set(EventManager::Get<TutorialWaitForArrow>(),
        Handler<>(this, &AIRailGatherer::ToggleWaitForTutorial));
    set(EventManager::Get<CartExited>(),
        Handler<TeamColor, bool>(static_cast<RailGatherer*>(this), &RailGatherer::ExitCart));
    set(EventManager::Get<AIToCart>(),
        Handler<TeamColor>(this, &AIRailGatherer::MoveToCartToGetIn));
    set(EventManager::Get<AILeaveCart>(), Handler<TeamColor>(this, &AIRailGatherer::GetOutOfCart));
    set(EventManager::Get<GameFinishedATeamWon>(),
        Handler<TeamColor>(this, &AIRailGatherer::TravelToFinish));
    set(EventManager::Get<StopGame>(), Handler<>(this, &AIRailGatherer::StopEverything));
    set(EventManager::Get<CartHasEnoughResourcesForAIToStartPushing>(),
        Handler<TeamColor>(this, &AIRailGatherer::MoveToCartToGetInMiners));
    set(EventManager::Get<BlueTeamTransitioned>(),
        Handler<int>(this, &AIRailGatherer::ToCatchUpSpeed));
    set(EventManager::Get<ResetSpeedForTeam>(),
        Handler<TeamColor>(this, &AIRailGatherer::ToInitialSpeed));
    set(EventManager::Get<AITravelToCart>(),
        Handler<TeamColor>(this, &AIRailGatherer::TravelToCart));
}

void AIRailGatherer::OnDisabled() {
    Listen(false);
    _queuedStartGatheringAction.Kill();
    _ignoreMaxTween.Kill();
    _ignoringMaxBecauseOfMultiplier = false;
    _waitUntilStackEmpty = {};
}

void AIRailGatherer::OnFirstRun() {
    RailGatherer::OnFirstRun();
    _speedToCartToGetIn = (!isFootBoy || isTutorial)
                              ? speed
                              : speed * GameDataManager::Tuning().AIFollowToCartSpeedMultiplier();
    _initialSpeed = speed;
    if (IsComputerTeam(teamColor) && team() != nullptr)
        _splineCoupleHandler = team()->track();
    _headwayTarget = WalkTarget();
    _headwaySince = Time::time();
    StartGathering(false);
}

void AIRailGatherer::OnFrameStep() {
    if (_gameStopped || fellDown)
        return;
    if (_aiState == AIState::TravelingToRail)
        MoveToNearestRail();
    if (_aiState == AIState::TravelingToCartToGetIn || _aiState == AIState::TravelingToCart)
        MoveToCart();
    // Developer shortcut: every computer character falls, keeping its rails.
    if (Input::GetKeyDown(KeyCode::S))
        FallDown();
    if (sceneObject().position().y < kLostHeight && TeamCart) {
        RaceStats::Rescued(teamColor);
        sceneObject().SetPosition(TeamCart->sceneObject().position() + Vec3(0, 0, -kBehindCart));
    }
    WatchHeadway();
}

// --- the search and the walks

void AIRailGatherer::StartGathering(bool toIdleIfEmpty) {
    if (_aiState == AIState::TravelingToCart || _aiState == AIState::TravelingToCartToGetIn)
        return;
    if (FindNearestRail(toIdleIfEmpty)) {
        if (_aiState != AIState::TravelingToRail && !fellDown && _animationsHandler)
            _animationsHandler->ToRun();
        _aiState = AIState::TravelingToRail;
    }
}

bool AIRailGatherer::FindNearestRail(bool toIdleIfEmpty) {
    const Vec3 here = sceneObject().position();
    const int found = Physics::OverlapSphereNonAlloc(
        here, static_cast<float>(gatherRange), _currentRailColliders.data(), kRailSearchCapacity,
        railMask.value, QueryTriggerInteraction::Collide);
    // Only rails count: Default, the layer of scattered rails, is also where bodies, carts and
    // the character itself sit unless a level moves them, and walking to those never ends.
    // And only rails it could pick up: a scattered rail still in the air, or one on a stack or
    // in a cart, is walked to for ever.
    int rails = 0;
    for (int i = 0; i < found; ++i) {
        Collider* c = _currentRailColliders[static_cast<size_t>(i)];
        const Rail* rail = c->sceneObject().GetComponent<Rail>();
        if (rail != nullptr && rail->railState == Rail::RailState::collectable &&
            (rail->teamColor == teamColor || rail->teamColor == TeamColor::Grey))
            _currentRailColliders[static_cast<size_t>(rails++)] = c;
    }
    if (rails == 0) {
        if (!isFootBoy) {
            _aiState = AIState::TravelingToCartToGetIn;
        } else if (toIdleIfEmpty) {
            _aiState = AIState::Idle;
            if (_animationsHandler)
                _animationsHandler->ToIdle();
        } else {
            TravelToCart(teamColor);
        }
        return false;
    }
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < rails; ++i) {
        const Vec3 at = _currentRailColliders[static_cast<size_t>(i)]->sceneObject().position();
        const float d = Vec3::Distance(here, at);
        // On a tie the later one wins.
        if (d <= best) {
            best = d;
            _nearestRailPos = at;
        }
    }
    return true;
}

void AIRailGatherer::MoveToNearestRail() {
    const Vec3 here = sceneObject().position();
    if (Vec3::Distance(here, _nearestRailPos) < kArrivedDistance) {
        _aiState = AIState::RailGathered;
        StartGathering(false);
        if (_aiState != AIState::TravelingToRail)
            return;
    }
    const Vec3 direction = SteerTowards(_nearestRailPos, nullptr);
    FaceAlong(direction);
    if (_characterController)
        _characterController->SimpleMove(direction * speed);
}

Vec3 AIRailGatherer::SteerTowards(Vec3 target, const SceneObject* goal) {
    const Vec3 here = sceneObject().position();
    const Vec3 steered = _steering.Steer(sceneObject(), here, target, goal, StackSize());
    const Vec3 straight = (target - here).normalized();
    if (_steering.turn() == 0.0f || steered.sqrMagnitude() < 0.5f)
        return straight;
    // Turned aside on the ground, still climbing or dropping towards the target as the straight
    // walk would: a walk without gravity that lost its drop would hover and catch on rails.
    const float across = std::sqrt(straight.x * straight.x + straight.z * straight.z);
    return Vec3(steered.x * across, straight.y, steered.z * across);
}

void AIRailGatherer::MoveToCart() {
    if (!TeamCart)
        return;
    const SceneObject& cart = TeamCart->sceneObject();
    const Vec3 direction = SteerTowards(cart.position(), &cart);
    FaceAlong(direction);
    const float walk = _aiState == AIState::TravelingToCartToGetIn ? _speedToCartToGetIn : speed;
    CharacterController* controller = _characterController.get();
    if (controller == nullptr)
        return;
    const Vec3 step = direction * (Time::deltaTime() * walk);
    const Vec3 before = sceneObject().position();
    controller->Move(step);
    // This walk has no gravity (it may climb to a cart standing higher), so off the ground it
    // cannot step up: a rail lying across its way would hold it. Caught like that, it steps
    // over: up by the step height, then on.
    const Vec3 moved = sceneObject().position() - before;
    const float wanted = std::sqrt(step.x * step.x + step.z * step.z);
    const float made = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    if (!controller->isGrounded() && made < kCaughtShare * wanted) {
        controller->Move(Vec3(0.0f, controller->stepOffset, 0.0f));
        controller->Move(Vec3(step.x, 0.0f, step.z));
    }
}

void AIRailGatherer::FaceAlong(Vec3 direction) {
    // Upright: the walk may climb or drop, the body stays vertical.
    const Vec3 flat(direction.x, 0.0f, direction.z);
    if (flat.sqrMagnitude() > 1e-8f)
        sceneObject().SetRotation(Quat::LookRotation(flat.normalized()));
}

Vec3 AIRailGatherer::WalkTarget() const {
    if (_aiState == AIState::TravelingToRail || !TeamCart)
        return _nearestRailPos;
    return TeamCart->sceneObject().position();
}

void AIRailGatherer::WatchHeadway() {
    const Vec3 here = sceneObject().position();
    const Vec3 target = WalkTarget();
    const float now = Time::time();
    // Headway is coming closer to the target (or following one that moves away), not merely
    // moving: a walk steered along a wall round a dead end moves, and gets nowhere.
    const float distance = Vec3::Distance(here, target);
    if (!Moving(_aiState) || _aiState != _headwayState ||
        distance <= _headwayDistance - kHeadwayDistance ||
        Vec3::Distance(target, _headwayTarget) >= kHeadwayDistance) {
        _headwayState = _aiState;
        _headwayTarget = target;
        _headwayDistance = distance;
        _headwaySince = now;
        return;
    }
    if (now - _headwaySince < stuckSeconds)
        return;
    // No headway: the target cannot be reached from here.
    _headwayDistance = distance;
    _headwaySince = now;
    if (_aiState == AIState::TravelingToRail) {
        Log::Debugf("{}: no way to the rail at ({}, {}, {}); heading for the cart",
                    sceneObject().name(), _nearestRailPos.x, _nearestRailPos.y, _nearestRailPos.z);
        _aiState = (!isFootBoy && GatheredRails.empty()) ? AIState::TravelingToCartToGetIn
                                                         : AIState::TravelingToCart;
    } else if (TeamCart) {
        Log::Debugf("{}: no way to the cart; put beside it", sceneObject().name());
        RaceStats::Rescued(teamColor);
        sceneObject().SetPosition(TeamCart->sceneObject().position() + Vec3(0, 0, -kBehindCart));
    }
    _headwayState = _aiState;
}

// --- gathering

bool AIRailGatherer::IsCapacityFull() const {
    return !_ignoringMaxBecauseOfMultiplier && StackSize() >= capacity;
}

void AIRailGatherer::GatherRail(Rail& gatheredRail) {
    if (_aiState == AIState::TravelingToCartToGetIn ||
        (_aiState == AIState::TravelingToCart && !IsCapacityFull())) {
        RailGatherer::GatherRail(gatheredRail);
        return;
    }
    if (IsCapacityFull()) {
        _aiState = AIState::TravelingToCart;
        return;
    }
    RailGatherer::GatherRail(gatheredRail);
    if (!IsCapacityFull()) {
        _aiState = AIState::RailGathered;
        StartGathering(false);
    } else {
        _aiState = AIState::TravelingToCart;
    }
}

void AIRailGatherer::IncreaseStackByAmount(int amount) {
    _ignoringMaxBecauseOfMultiplier = true;
    _ignoreMaxTween.Kill();
    _ignoreMaxTween = Tween::DelayedCall(kIgnoreMaxSeconds, [this] {
                          _ignoringMaxBecauseOfMultiplier = false;
                      }).SetTarget(*this);
    RailGatherer::IncreaseStackByAmount(amount);
}

// --- contacts

void AIRailGatherer::OnTriggerEntered(Collider& other) {
    SceneObject& object = other.sceneObject();
    const bool isTeamCart = TeamCart && &object == &TeamCart->sceneObject();
    if (isManuelControl && isTeamCart) {
        GetIn();
        _aiState = AIState::InCart;
    }
    if (isTeamCart) {
        if (_aiState == AIState::TravelingToCartToGetIn || _aiState == AIState::InCart)
            return;
        _aiState = AIState::UnloadingAtCart;
        // Only the newest wait matters; an older one would restart gathering a second time.
        StopRoutine(_waitUntilStackEmpty);
        _waitUntilStackEmpty = StartRoutine(WaitUntilRailsAreEmpty());
    }
    RailGatherer::OnTriggerEntered(other);
}

void AIRailGatherer::OnTriggerStaying(Collider& other) {
    RailGatherer::OnTriggerStaying(other);
    TryGetInOnContact(other.sceneObject());
}

void AIRailGatherer::OnControllerHit(const ControllerHit& hit) {
    if (SceneObject* object = hit.sceneObject())
        TryGetInOnContact(*object);
}

void AIRailGatherer::TryGetInOnContact(SceneObject& other) {
    if (_aiState != AIState::TravelingToCartToGetIn)
        return;
    const bool isTeamCart = TeamCart && &other == &TeamCart->sceneObject();
    if (isTeamCart || other.CompareTag("AIJumpCollider")) {
        GetIn();
        _aiState = AIState::InCart;
    }
}

void AIRailGatherer::GetIn() {
    if (!TeamCart)
        return;
    if (isFootBoy)
        EnterCart(TeamCart->localPosOfFootBoyOnCart, false);
    else
        EnterCart(TeamCart->localPosOfMinerOnCart, true);
}

Routine AIRailGatherer::WaitUntilRailsAreEmpty() {
    co_await WaitUntil([this] { return GatheredRails.empty(); });
    _waitUntilStackEmpty = {};
    StartGathering(true);
}

// --- team events

void AIRailGatherer::TravelToCart(TeamColor color) {
    if (!isFootBoy || color != teamColor || GatheredRails.empty())
        return;
    if (_aiState == AIState::TravelingToCart || _aiState == AIState::UnloadingAtCart ||
        _aiState == AIState::TravelingToCartToGetIn || _aiState == AIState::InCart)
        return;
    _aiState = AIState::TravelingToCart;
    if (_animationsHandler)
        _animationsHandler->ToRun();
}

void AIRailGatherer::MoveToCartToGetIn(TeamColor color) {
    if (color != teamColor)
        return;
    if (!fellDown && _animationsHandler)
        _animationsHandler->ToRun();
    _aiState = AIState::TravelingToCartToGetIn;
    StopActionQueues();
}

void AIRailGatherer::MoveToCartToGetInMiners(TeamColor color) {
    if (isFootBoy || color != teamColor)
        return;
    _aiState = AIState::TravelingToCartToGetIn;
}

void AIRailGatherer::GetOutOfCart(TeamColor color) {
    if (color != teamColor)
        return;
    if (!isFootBoy)
        EventManager::Get<CartExited>()->Execute(teamColor, false);
    _queuedStartGatheringAction.Kill();
    _queuedStartGatheringAction =
        Tween::DelayedCall(GameDataManager::Tuning().EnterCartDuration(), [this] {
            StartGathering(false);
        }).SetTarget(*this);
}

void AIRailGatherer::StopActionQueues() {
    _queuedStartGatheringAction.Kill();
    StopRoutine(_waitUntilStackEmpty);
}

// --- speeds

void AIRailGatherer::ToCatchUpSpeed(int blueTeamPhase) {
    if (!IsComputerTeam(teamColor))
        return;
    const int phase = CurrentTeamPhase();
    if (phase >= blueTeamPhase)
        return;
    Log::Debugf("blue team phase{}my phase {}", blueTeamPhase, phase);
    speed *= GameDataManager::Tuning().AICatchUpSpeedMultiplier();
}

void AIRailGatherer::ToInitialSpeed(TeamColor color) {
    if (color == teamColor)
        speed = _initialSpeed;
}

int AIRailGatherer::CurrentTeamPhase() const {
    return _splineCoupleHandler ? _splineCoupleHandler->GetCurrentPhaseNo()
                                : std::numeric_limits<int>::max();
}

// --- tutorial and the end

void AIRailGatherer::ToggleWaitForTutorial() {
    if (tutorialWaitFor)
        tutorialWaitFor->SetActive(!tutorialWaitFor->activeSelf());
}

void AIRailGatherer::StopEverything() {
    _gameStopped = true;
}

int AIRailGatherer::PodiumRank(TeamColor winner) {
    if (winner == teamColor)
        return 1;
    if (IsPlayerTeam(teamColor))
        return 2;
    if (IsPlayerTeam(winner)) {
        const bool second = GameManager::Instance &&
                            GameManager::Instance->WhichTeamsMinersCloserToFinish() == teamColor;
        return second ? 2 : 3;
    }
    return 3;
}

void AIRailGatherer::TravelToFinish(TeamColor color) {
    StopActionQueues();
    _aiState = AIState::Idle;
    if (_animationsHandler)
        _animationsHandler->ToIdle();
    _jumpTween.Kill();
    TeleportToFinalLocation(PodiumRank(color));
}
