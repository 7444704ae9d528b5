#pragma once
// A team's cart: its two-column pile of rails, the seats of its miner and foot boy, and for the
// player's team the pulsing "empty" label that refuses entry while the pile is empty.
//
// A rail thrown in flies in an arc into the next free slot of the pile (the count includes the
// rails still in the air, so quick throws get different slots) and joins the stack when it
// lands; the rail setter pops the stack from the top. Only landed rails count as the pile.

#include <vector>

#include "game/TeamColor.h"
#include "platform/AnimationCurve.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class CartAttachedPeopleController;
class Rail;

class Cart : public Component {
    TL_COMPONENT(Cart)

    // --- designer-set
    TeamColor teamColor = TeamColor::Blue;
    Ref<SceneObject> tutorialArrow;
    // Extra height of the arc of a rail thrown in, and its flight time.
    float animationReachedHeight = 5.0f;
    float animationDuration = 0.5f;
    AnimationCurve animationEase;
    // The pile, in the holder's local space: the first slot, then rows and the second column.
    Vec3 firstRailLocationOffset;
    float heightDifference = 0.0f;
    float widthDifference = 0.0f;
    Ref<SceneObject> railStackParent;
    Ref<SceneObject> emptyText;
    // One half of a pulse of the label; a pulse is four of them.
    float emptyTextTweenDuration = 0.25f;
    // Seats, in the cart's local space.
    Vec3 localPosOfMinerOnCart;
    Vec3 localPosOfFootBoyOnCart;
    // Found on the same object when first run.
    Ref<CartAttachedPeopleController> cartAttachedPeopleController;

    // --- the pile
    // Starts the flight of `rail` into the next slot; it joins the stack when it lands.
    void ReceiveRail(Rail& rail);
    // The slot, in the pile holder's space, of the rail being received (counted already).
    Vec3 GetNextRailLocation() const;
    // Landed rails only: those in the air do not count.
    bool IsRailStackEmpty() const { return _railStack.empty(); }
    // Pops the top rail, raising CartEmpty first when it is the last. The stack must not be
    // empty (callers ask IsRailStackEmpty first); null if it is.
    Rail* GetTopRailInStack();
    int railCount() const { return static_cast<int>(_railStack.size()); }
    int railsInTheAirCount() const { return _railsInTheAirCount; }

    // --- seats
    Vec3 GetMinerPos() const { return localPosOfMinerOnCart; }
    Vec3 GetFootBoyPos() const { return localPosOfFootBoyOnCart; }

    // --- the player's entry and the "empty" label
    // True when the player may climb in; otherwise refused, and the label pulses again unless
    // a pulse is still running.
    bool TryCartEntry();
    // Refreshes the label and the entry after a push or a pop; true if the player's cart is
    // empty. Computer carts: false, nothing changes.
    bool CheckForStackEmpty();
    // One pulse of the label (4 x emptyTextTweenDuration), ending any earlier one.
    void EmptyTextTween();
    // At the start of a phase transition: the player's label goes away (entry unchanged).
    void HideEmptyText();
    bool cartEntranceAvailability() const { return _cartEntranceAvailability; }

    // --- tutorial
    // TutorialCartArrow: the arrow shows while the player's miner is on foot holding at least
    // its tutorialGatherAmount rails, and goes when it is not.
    void UpdateTutorialCartArrow();
    // CartEntered: the miner of this cart's team climbed in, so the arrow goes.
    void UpdateTutorialCartArrowOnEntry(TeamColor team);
    bool TutorialCartArrowWanted() const;

    TL_FIELDS(Cart, t) {
        t.Field("teamColor", &Cart::teamColor);
        t.Field("tutorialArrow", &Cart::tutorialArrow);
        t.Field("animationReachedHeight", &Cart::animationReachedHeight).Position();
        t.Field("animationDuration", &Cart::animationDuration).Min(0).Duration();
        t.Field("animationEase", &Cart::animationEase);
        t.Field("firstRailLocationOffset", &Cart::firstRailLocationOffset).Position();
        t.Field("heightDifference", &Cart::heightDifference).Size();
        t.Field("widthDifference", &Cart::widthDifference).Size();
        t.Field("railStackParent", &Cart::railStackParent);
        t.Field("emptyText", &Cart::emptyText);
        t.Field("emptyTextTweenDuration", &Cart::emptyTextTweenDuration).Min(0).Duration();
        t.Field("localPosOfMinerOnCart", &Cart::localPosOfMinerOnCart).Position();
        t.Field("localPosOfFootBoyOnCart", &Cart::localPosOfFootBoyOnCart).Position();
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDisabled() override;

private:
    void Landed(Rail* rail);

    std::vector<Ref<Rail>> _railStack;
    int _railsInTheAirCount = 0;
    bool _cartEntranceAvailability = false;
    float _lastEmptyTweenStartTime = 0.0f;
    Tween _emptyTextScaleTween;
};
