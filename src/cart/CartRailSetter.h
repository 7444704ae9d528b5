#pragma once
// Lays the cart's rails onto its track. Every frame the cart movement hands it the cart's percent
// on the phase; when the cart is close enough to the end of the laid track, both riders are aboard
// and the pile is not empty, it pops a rail (and drops one more, if any) and throws it in two
// hops: out of the pile to beside the foot boy, then onto the track ahead. Its landing grows the
// laid track by two portions.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/tween/Ease.h"

class Cart;
class CartAttachedPeopleController;
class Rail;
class SplineCoupleHandler;

class CartRailSetter : public Component {
    TL_COMPONENT(CartRailSetter)

    // --- designer-set: the first hop, out of the pile to beside the foot boy
    float miniJumpPower = 0.0f;
    float miniJumpDuration = 0.0f;
    Ease miniJumpEase = Ease::Linear;
    // --- the second hop, onto the track
    float jumpToSplinePower = 0.0f;
    float jumpToSplineDuration = 0.0f;
    Ease jumpToSplineEase = Ease::Linear;
    // Least seconds between two layings.
    float settingInterval = 0.0f;

    // Called by the cart movement once a frame with the cart's new percent on the phase.
    void CheckAndSetRail(double currentCartPercentage);

    // --- for tools and tests
    SplineCoupleHandler* splineCoupleHandler() const;
    // Rails thrown whose second hop has not landed yet.
    int railsInFlight() const { return _railsInFlight; }

    TL_FIELDS(CartRailSetter, t) {
        t.Field("miniJumpPower", &CartRailSetter::miniJumpPower).Size();
        t.Field("miniJumpDuration", &CartRailSetter::miniJumpDuration).Min(0).Duration();
        t.Field("miniJumpEase", &CartRailSetter::miniJumpEase);
        t.Field("jumpToSplinePower", &CartRailSetter::jumpToSplinePower).Size();
        t.Field("jumpToSplineDuration", &CartRailSetter::jumpToSplineDuration).Min(0).Duration();
        t.Field("jumpToSplineEase", &CartRailSetter::jumpToSplineEase);
        t.Field("settingInterval", &CartRailSetter::settingInterval).Min(0).Duration();
    }
    // Needs a Cart, its crew and a PathFollower on the same object.
    void CheckContent(FieldContext& context) const;

protected:
    void OnFirstRun() override;

private:
    void SetRail();
    void JumpOntoTrack(Rail& rail, Vec3 position, Quat rotation);
    void Landed(Rail* rail);

    float _lastRailSetTime = 0.0f;
    int _railsInFlight = 0;
    Ref<Cart> _cart;
    Ref<CartAttachedPeopleController> _cartAttachedPeopleController;
    Ref<SplineCoupleHandler> _splineCoupleHandler;
};
