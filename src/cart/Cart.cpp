/*
 * Keeps the cart's pile of rails and what depends on it. A rail flies in through ReceiveRail,
 * joins the pile in Landed and leaves from the top through GetTopRailInStack. Both changes end in
 * CheckForStackEmpty, which on a player team's cart sets the "empty" label and whether
 * TryCartEntry lets anyone in. Rails in flight are counted apart from the pile: they reserve a
 * slot but do not make the cart enterable.
 */
#include "cart/Cart.h"

#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "cart/SplineTransitionsHandler.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "game/Team.h"
#include "platform/Log.h"
#include "platform/PathFollower.h"
#include "platform/SplinePath.h"
#include "platform/Time.h"
#include "rails/Rail.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {
// Room for a long pile, so that steady play never grows the stack.
constexpr size_t kPileCapacity = 256;
}  // namespace

void Cart::OnCreated() {
    _railStack.reserve(kPileCapacity);
    if (SceneObject* pile = railStackParent.get())
        pile->ReserveChildren(kPileCapacity);
}

void Cart::OnEnabled() {
    EventManager::Get<TutorialCartArrow>()->AddListener(
        Handler<>(this, &Cart::UpdateTutorialCartArrow));
    EventManager::Get<CartEntered>()->AddListener(
        Handler<TeamColor>(this, &Cart::UpdateTutorialCartArrowOnEntry));
}

// Removes the same handler and method pairs that OnEnabled added; a listener added there needs its
// counterpart here.
void Cart::OnDisabled() {
    EventManager::Get<TutorialCartArrow>()->RemoveListener(
        Handler<>(this, &Cart::UpdateTutorialCartArrow));
    EventManager::Get<CartEntered>()->RemoveListener(
        Handler<TeamColor>(this, &Cart::UpdateTutorialCartArrowOnEntry));
}

// Gives the label and the entry flag their starting state before any rail has landed or left.
void Cart::OnFirstRun() {
    cartAttachedPeopleController = GetComponent<CartAttachedPeopleController>();
    CheckForStackEmpty();
}

// Two rails per layer, counted from 1, with rails in flight included. n = 3 gives layer (3 - 1) /
// 2 = 1 at the first position; n = 4 gives the same layer, shifted by widthDifference. The count
// must already include the rail being placed.
Vec3 Cart::GetNextRailLocation() const {
    const int n = railCount() + _railsInTheAirCount;
    Vec3 slot = firstRailLocationOffset;
    slot.y += heightDifference * static_cast<float>((n - 1) / 2);
    if (n % 2 == 0)
        slot.z += widthDifference;
    return slot;
}

void Cart::ReceiveRail(Rail& rail) {
    SceneObject& railObject = rail.sceneObject();
    railObject.SetParent(railStackParent.get(), true);
    // Raised before the slot is computed, so rails thrown in quick succession get different slots:
    // with 3 piled and 1 in flight, this one becomes n = 5 and starts layer 2.
    ++_railsInTheAirCount;
    rail.EnableTrails();
    const Vec3 target = GetNextRailLocation();
    // The parts run linear: the authored curve eases the whole flight.
    Sequence flight = Sequence::Create()
                          .Append(Tween::JumpLocal(railObject, target, animationReachedHeight, 1,
                                                   animationDuration)
                                      .SetEase(Ease::Linear))
                          .Join(Tween::RotateLocal(railObject, Quat::identity(), animationDuration)
                                    .SetEase(Ease::Linear))
                          .SetTarget(*this)
                          .OnComplete([this, landed = Ref<Rail>(&rail)] { Landed(landed.get()); });
    if (!animationEase.empty())
        flight.SetEase(animationEase);
}

// Moves a rail from the flight count to the pile, which leaves their sum, and so the next free
// slot, unchanged. A rail that is gone only gives its place back.
void Cart::Landed(Rail* rail) {
    --_railsInTheAirCount;
    if (rail == nullptr)  // its scene went away mid-flight
        return;
    rail->DisableTrails(0.2f);
    _railStack.emplace_back(rail);
    // Equality, not "at least": the event fires when the pile grows to exactly this number, not
    // for each rail after it, and fires again if the pile shrinks below it and refills.
    if (railCount() == GameDataManager::Tuning().MinerRailsNeededToStartMovingCart())
        EventManager::Get<CartHasEnoughResourcesForAIToStartPushing>()->Execute(teamColor);
    CheckForStackEmpty();
}

// Takes only landed rails, last in first out. An empty pile logs an error and yields null, so
// callers must check the result.
Rail* Cart::GetTopRailInStack() {
    if (_railStack.empty()) {
        Log::Error("Cart \"" + sceneObject().name() + "\": a rail was taken from an empty pile");
        return nullptr;
    }
    // Raised before the pop, so listeners run while the last rail is still in the pile.
    if (_railStack.size() == 1)
        EventManager::Get<CartEmpty>()->Execute(teamColor);
    Rail* top = _railStack.back().get();
    _railStack.pop_back();
    CheckForStackEmpty();
    return top;
}

// Returns true only for an empty pile on a player team's cart. For other teams false says nothing
// about the pile, and neither label nor entry flag is touched.
bool Cart::CheckForStackEmpty() {
    if (!IsPlayerTeam(teamColor))
        return false;
    if (_railStack.empty()) {
        if (SceneObject* label = emptyText.get())
            label->SetActive(true);
        EmptyTextTween();
        _cartEntranceAvailability = false;
        return true;
    }
    if (SceneObject* label = emptyText.get())
        label->SetActive(false);
    _cartEntranceAvailability = true;
    return false;
}

// Restarts the label's pulse. The start time is stamped even when there is no label, since
// TryCartEntry measures its wait from it.
void Cart::EmptyTextTween() {
    _lastEmptyTweenStartTime = Time::time();
    // An even loop count ends where it began: completing the old pulse restores the scale.
    if (_emptyTextScaleTween.IsActive())
        _emptyTextScaleTween.Kill(true);
    SceneObject* label = emptyText.get();
    if (label == nullptr)
        return;
    // Four yoyo loops run out, back, out, back: a scale of 1 goes to 1.1 and returns to 1, twice,
    // over 4 * emptyTextTweenDuration.
    _emptyTextScaleTween = Tween::Scale(*label, Vec3(0.1f, 0.1f, 0.1f), emptyTextTweenDuration)
                               .SetRelative()
                               .SetLoops(4, LoopType::Yoyo)
                               .SetEase(Ease::OutSine);
}

bool Cart::TryCartEntry() {
    if (_cartEntranceAvailability)
        return true;
    // A refused entry pulses the label again only once the four loops are over, so asking every
    // frame does not keep restarting it. At 0.25 seconds per loop that is one pulse a second at
    // most.
    if (Time::time() >= _lastEmptyTweenStartTime + 4.0f * emptyTextTweenDuration)
        EmptyTextTween();
    return false;
}

// Hides the label only; the entry flag stays as it was, and the next CheckForStackEmpty decides
// the label anew.
void Cart::HideEmptyText() {
    if (!IsPlayerTeam(teamColor))
        return;
    if (SceneObject* label = emptyText.get())
        label->SetActive(false);
}

bool Cart::TutorialCartArrowWanted() const {
    // The arrow points the way to the cart while the player's miner walks with a full load;
    // set from that state rather than flipped, so entries and loads in any order leave it right.
    if (!IsPlayerTeam(teamColor))
        return false;
    const Team* team = Team::Of(*this);
    const RailGatherer* miner = team != nullptr ? team->miner() : nullptr;
    return miner != nullptr && !miner->inCart() && miner->StackSize() >= miner->tutorialGatherAmount;
}

void Cart::UpdateTutorialCartArrow() {
    if (SceneObject* arrow = tutorialArrow.get())
        arrow->SetActive(TutorialCartArrowWanted());
}

// The event carries the team whose cart was entered, so entries into other teams' carts are
// ignored.
void Cart::UpdateTutorialCartArrowOnEntry(TeamColor team) {
    if (team == teamColor)
        UpdateTutorialCartArrow();
}

void Cart::CheckContent(FieldContext& context) const {
    if (!railStackParent) {
        FieldContext::Scope scope(context, "railStackParent");
        context.Error("the cart needs the holder of its pile");
    }
    if (IsPlayerTeam(teamColor) && !emptyText) {
        FieldContext::Scope scope(context, "emptyText");
        context.Error("the player's cart needs its \"empty\" label");
    }
    const SceneObject& self = sceneObject();
    const PathFollower* follower = self.GetComponent<PathFollower>();
    // Stops here because the remaining checks depend on the follower's path.
    if (follower == nullptr) {
        context.Error("a cart needs a PathFollower on its object: it rolls along its track");
        return;
    }
    // A cart standing on a track races: everything that moves it, crews it and lays its rails
    // must sit beside it. One on any other path (a display) only rolls.
    const SplinePath* path = follower->spline.get();
    if (path == nullptr ||
        path->sceneObject().GetComponentInParent<SplineCoupleHandler>() == nullptr)
        return;
    struct Sibling {
        bool present;
        const char* what;
    };
    const Sibling siblings[] = {
        {self.GetComponent<CartAttachedPeopleController>() != nullptr,
         "a CartAttachedPeopleController (its crew)"},
        {self.GetComponent<CartMovement>() != nullptr,
         "a CartMovement or CartMovementAI (its speed on the track)"},
        {self.GetComponent<CartRailSetter>() != nullptr, "a CartRailSetter (its rail laying)"},
        {self.GetComponent<SplineTransitionsHandler>() != nullptr,
         "a SplineTransitionsHandler (its phase changes)"},
    };
    // Reports each missing component on its own, so one pass shows them all.
    for (const Sibling& sibling : siblings) {
        if (!sibling.present)
            context.Error(std::string("a cart on a track needs ") + sibling.what +
                          " on its object");
    }
    // Its crew and its movement find the track and each other through the team.
    if (context.isSceneDocument() && Team::InDocument(*this, context) == nullptr)
        context.Error(
            "a cart on a track must belong to a Team (below it, or one of its members), with its "
            "track and its two characters");
}
