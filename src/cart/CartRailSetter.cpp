#include "cart/CartRailSetter.h"

#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/SplineCoupleHandler.h"
#include "platform/PathFollower.h"
#include "platform/Time.h"

void CartRailSetter::OnFirstRun() {
    _cart = GetComponent<Cart>();
    _cartAttachedPeopleController = GetComponent<CartAttachedPeopleController>();
    FindTrackHandler();
}

void CartRailSetter::FindTrackHandler() {
    const PathFollower* follower = GetComponent<PathFollower>();
    if (follower == nullptr || !follower->spline)
        return;
    _splineCoupleHandler =
        follower->spline->sceneObject().GetComponentInParent<SplineCoupleHandler>();
}

SplineCoupleHandler* CartRailSetter::splineCoupleHandler() const {
    return _splineCoupleHandler.get();
}

void CartRailSetter::CheckAndSetRail(double currentCartPercentage) {
    if (Time::time() < _lastRailSetTime + settingInterval)
        return;
    const SplineCoupleHandler* track = _splineCoupleHandler.get();
    if (track != nullptr &&
        static_cast<double>(track->GetRailSetPercentage()) <= currentCartPercentage)
        SetRail();
}

void CartRailSetter::SetRail() {
    // The throw itself comes with the cart's pile (Cart.GetTopRailInStack).
}

void CartRailSetter::CheckContent(FieldContext& context) const {
    SceneObject& self = sceneObject();
    if (self.GetComponent<Cart>() == nullptr ||
        self.GetComponent<CartAttachedPeopleController>() == nullptr ||
        self.GetComponent<PathFollower>() == nullptr)
        context.Error("a rail setter needs Cart, CartAttachedPeopleController and a PathFollower "
                      "on its object");
}
