#pragma once
// A team's cart: its two-column pile of rails, the seats of its miner and foot boy, and for the
// player's team the pulsing "empty" label that refuses entry while the pile is empty.
//
// So far this holds the cart's scene data and its seats; the pile, the flight of received rails
// and the entry refusal come with the cart's logic.

#include "game/TeamColor.h"
#include "platform/AnimationCurve.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class Cart : public Component {
    TL_COMPONENT(Cart)

    // --- designer-set
    TeamColor teamColor = TeamColor::Blue;
    Ref<SceneObject> tutorialArrow;
    // Extra height and length of the arc of a rail thrown in.
    float animationReachedHeight = 5.0f;
    float animationDuration = 0.5f;
    AnimationCurve animationEase;
    // The pile, in the holder's local space: the first slot, then rows and the second column.
    Vec3 firstRailLocationOffset;
    float heightDifference = 0.0f;
    float widthDifference = 0.0f;
    Ref<SceneObject> railStackParent;
    Ref<SceneObject> emptyText;
    float emptyTextTweenDuration = 0.25f;
    // Seats, in the cart's local space.
    Vec3 localPosOfMinerOnCart;
    Vec3 localPosOfFootBoyOnCart;

    Vec3 GetMinerPos() const { return localPosOfMinerOnCart; }
    Vec3 GetFootBoyPos() const { return localPosOfFootBoyOnCart; }

    TL_FIELDS(Cart, t) {
        t.Field("teamColor", &Cart::teamColor);
        t.Field("tutorialArrow", &Cart::tutorialArrow);
        t.Field("animationReachedHeight", &Cart::animationReachedHeight);
        t.Field("animationDuration", &Cart::animationDuration).Min(0);
        t.Field("animationEase", &Cart::animationEase);
        t.Field("firstRailLocationOffset", &Cart::firstRailLocationOffset);
        t.Field("heightDifference", &Cart::heightDifference);
        t.Field("widthDifference", &Cart::widthDifference);
        t.Field("railStackParent", &Cart::railStackParent);
        t.Field("emptyText", &Cart::emptyText);
        t.Field("emptyTextTweenDuration", &Cart::emptyTextTweenDuration).Min(0);
        t.Field("localPosOfMinerOnCart", &Cart::localPosOfMinerOnCart);
        t.Field("localPosOfFootBoyOnCart", &Cart::localPosOfFootBoyOnCart);
    }
};
