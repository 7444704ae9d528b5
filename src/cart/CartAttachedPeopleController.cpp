/*
 * Turns boarding and leaving into the crew state that decides how hard the cart is pushed. An
 * attach request only starts a timer; when it runs out, the landing method stores the rider and
 * its animator, starts its push animation and picks the state from who sits in the other seat.
 * CartMovement then feeds its speed in through SetAnimationsSpeed. A rail throw interrupts pushing
 * until the animation event or the frame step's timer ends it, and a team's win empties both
 * seats.
 */
#include "cart/CartAttachedPeopleController.h"

#include "cart/CartMovement.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/AnimationsHandler.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/AnimatorContract.h"
#include "game/GameDataManager.h"
#include "platform/Animation.h"
#include "platform/Time.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void CartAttachedPeopleController::OnEnabled() {
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &CartAttachedPeopleController::DetachEveryone));
}

void CartAttachedPeopleController::OnDisabled() {
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &CartAttachedPeopleController::DetachEveryone));
}

void CartAttachedPeopleController::OnFirstRun() {
    _cartMovement = GetComponent<CartMovement>();
    _handleAnimator = GetComponentInChildren<Animator>();
    SetEntryAndExitAreaActiveness(true);
}

// --- riders

void CartAttachedPeopleController::AttachMiner(RailGatherer& miner) {
    // The rider is held as a Ref and not as the bare reference, since it can leave the scene
    // during the jump; MinerLanded then gets null and leaves the seat empty.
    Tween::DelayedCall(
        GameDataManager::Tuning().EnterCartDuration(),
        [this, rider = Ref<RailGatherer>(&miner)] { MinerLanded(rider.get()); }, true)
        .SetTarget(*this);
}

void CartAttachedPeopleController::AttachFootBoy(RailGatherer& footBoy) {
    Tween::DelayedCall(
        GameDataManager::Tuning().EnterCartDuration(),
        [this, rider = Ref<RailGatherer>(&footBoy)] { FootBoyLanded(rider.get()); }, true)
        .SetTarget(*this);
}

void CartAttachedPeopleController::MinerLanded(RailGatherer* miner) {
    if (miner == nullptr)  // left the scene during its jump
        return;
    _minerAttached = miner;
    _minerAnimator = miner->GetComponentInChildren<AnimationsHandler>();
    if (AnimationsHandler* front = _minerAnimator.get())
        front->ToCartPush();
    if (Animator* handle = _handleAnimator.get())
        handle->SetTrigger(kUpAndDown);
    SetEntryAndExitAreaActiveness(false);
    // The other seat is read here, so the landing order does not matter: miner then foot boy goes
    // from one rider to both, and so does foot boy then miner.
    cartPeopleState = _footBoyAttached ? CartPeopleState::BothAttachedAndPushing
                                       : CartPeopleState::JustMinerAttachedAndPushing;
}

void CartAttachedPeopleController::FootBoyLanded(RailGatherer* footBoy) {
    if (footBoy == nullptr)
        return;
    _footBoyAttached = footBoy;
    _footBoyAnimator = footBoy->GetComponentInChildren<AnimationsHandler>();
    if (AnimationsHandler* front = _footBoyAnimator.get())
        front->ToCartPush();
    cartPeopleState = _minerAttached ? CartPeopleState::BothAttachedAndPushing
                                     : CartPeopleState::JustMinerAttachedAndPushing;
}

void CartAttachedPeopleController::DetachMiner() {
    if (!_minerAttached)
        return;
    _minerAttached = nullptr;
    if (Animator* handle = _handleAnimator.get())
        handle->SetTrigger(kUpAndDownEnd);
    // SetAnimationsSpeed may have left the rider at a fraction such as 0.2, or at 0 on a standing
    // cart; without this reset it would keep that rate off the cart. It has to come before the
    // reference is dropped below.
    if (AnimationsHandler* front = _minerAnimator.get())
        front->SetAnimatorSpeed(1.0f);
    SetEntryAndExitAreaActiveness(true);
    _minerAnimator = nullptr;
    cartPeopleState = CartPeopleState::NoneAttached;
}

void CartAttachedPeopleController::DetachFootBoy() {
    if (!_footBoyAttached)
        return;
    _footBoyAttached = nullptr;
    if (AnimationsHandler* front = _footBoyAnimator.get())
        front->SetAnimatorSpeed(1.0f);
    _footBoyAnimator = nullptr;
}

void CartAttachedPeopleController::DetachEveryone(TeamColor) {
    DetachMiner();
    DetachFootBoy();
}

// --- animations

void CartAttachedPeopleController::SetAnimationsSpeed(float cartSpeedPercentage) {
    if (cartPeopleState == CartPeopleState::NoneAttached)
        return;
    const float p = cartSpeedPercentage;
    if (Animator* handle = _handleAnimator.get())
        handle->speed = p;
    if (AnimationsHandler* miner = _minerAnimator.get())
        miner->SetAnimatorSpeed(p);
    // A foot boy riding alone matches neither case, so its speed stays as it was. At a share of
    // 0.3 during a throw, the handle and the miner play at 0.3 and the foot boy at 1.
    if (AnimationsHandler* footBoy = _footBoyAnimator.get()) {
        if (cartPeopleState == CartPeopleState::BothAttachedAndPushing)
            footBoy->SetAnimatorSpeed(p);
        else if (cartPeopleState == CartPeopleState::SettingRail)
            footBoy->SetAnimatorSpeed(1.0f);  // the throw plays at its own pace
    }
}

void CartAttachedPeopleController::JustPush() {
    for (AnimationsHandler* rider : {_minerAnimator.get(), _footBoyAnimator.get()}) {
        if (rider == nullptr)
            continue;
        rider->SetAnimatorSpeed(1.0f);
        rider->ToCartPush();
    }
    if (Animator* handle = _handleAnimator.get())
        handle->speed = 1.0f;
}

void CartAttachedPeopleController::SetRailAnimations() {
    if (AnimationsHandler* footBoy = _footBoyAnimator.get())
        footBoy->ToThrowRail();
    // Leaving BothAttachedAndPushing makes CartMovement use its halved cap and acceleration while
    // the throw lasts. The timer bounds that time even if the animation event does not come.
    cartPeopleState = CartPeopleState::SettingRail;
    _throwingTimeLeft = railThrowAnimationTime;
}

// The event and the timer in OnFrameStep can both end a throw; the state check makes the later one
// a no-op and keeps a late event from marking an emptied cart as fully crewed.
void CartAttachedPeopleController::RailAnimationFinished() {
    if (cartPeopleState == CartPeopleState::SettingRail)
        cartPeopleState = CartPeopleState::BothAttachedAndPushing;
}

void CartAttachedPeopleController::OnFrameStep() {
    // Runs down in every state and falls below 0 between throws, which changes nothing because the
    // test below also asks for SettingRail and each throw sets it anew. With a throw time of 0 the
    // next step already ends the throw.
    _throwingTimeLeft -= Time::deltaTime();
    if (_throwingTimeLeft <= 0.0f && cartPeopleState == CartPeopleState::SettingRail)
        cartPeopleState = CartPeopleState::BothAttachedAndPushing;
}

// --- the player's cart

void CartAttachedPeopleController::SetEntryAndExitAreaActiveness(bool active) {
    if (isAI)
        return;
    for (const Ref<SceneObject>& zone : {entryPointLeft, entryPointRight}) {
        if (SceneObject* object = zone.get())
            object->SetActive(active);
    }
}

void CartAttachedPeopleController::OnLateFrameStep() {
    PlaceExitArea();
}

// Reads the start of the track anew every late frame, so the area follows when that start moves. A
// hidden area is skipped and gets its place in the first late frame after it is shown.
void CartAttachedPeopleController::PlaceExitArea() {
    if (isAI)
        return;
    SceneObject* area = exitArea.get();
    if (area == nullptr || !area->activeSelf())
        return;
    const CartMovement* movement = _cartMovement.get();
    const SplineCoupleHandler* track =
        movement != nullptr ? movement->splineCoupleHandler() : nullptr;
    if (track == nullptr)
        return;
    const PathSample start = track->GetCurrentMinSampleOfSpline();
    area->SetPositionAndRotation(start.position + Vec3::up() * exitAreaHeightOffset,
                                 start.rotation);
}

void CartAttachedPeopleController::CheckContent(FieldContext& context) const {
    AnimatorContract::Check(GetComponentInChildren<Animator>(), "the cart's crew (its handle)",
                            {kUpAndDown, kUpAndDownEnd}, {}, context);
    if (isAI)
        return;
    struct Zone {
        const char* field;
        const Ref<SceneObject>& object;
    };
    for (const Zone& zone :
         {Zone{"entryPointLeft", entryPointLeft}, Zone{"entryPointRight", entryPointRight}}) {
        FieldContext::Scope scope(context, zone.field);
        // The empty reference has to be ruled out first, since the tag test reads through it.
        if (!zone.object) {
            context.Error("the player's cart needs its entry zone");
        } else if (!zone.object->CompareTag("CartEntryPoint")) {
            context.Error("\"" + zone.object->name() + "\" is tagged \"" + zone.object->tag() +
                          "\", not \"CartEntryPoint\": the player could not climb in there");
        }
    }
    if (!exitArea) {
        FieldContext::Scope scope(context, "exitArea");
        context.Error("the player's cart needs its exit area");
    }
}
