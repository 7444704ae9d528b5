#pragma once
// A cart built in code on the first phase of a placed track prefab, with its pile holder, crew,
// follower, rail setter and movement, the two below one root with a Team as a yard has them: what
// a cart prefab and a level give, without either, for tests and benchmarks that drive the track
// and the cart directly.

#include <string>

#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartMovementAI.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "game/Team.h"
#include "platform/PathFollower.h"
#include "platform/SceneGraph.h"

struct CartOnTrack {
    SceneObject* object = nullptr;
    Cart* cart = nullptr;
    CartAttachedPeopleController* crew = nullptr;
    CartRailSetter* setter = nullptr;
    CartMovement* movement = nullptr;
    PathFollower* follower = nullptr;
    SplineCoupleHandler* track = nullptr;
    // The yard's root: the track and the cart are its children.
    SceneObject* yard = nullptr;

    // `trackObject` is a placed track prefab; the cart stands on its Phase1/Ghost at 0.05. With
    // `computerDriver` the cart is driven by CartMovementAI.
    static CartOnTrack Build(SceneObject& trackObject, TeamColor team,
                             CartAttachedPeopleController::CartPeopleState crewState,
                             bool computerDriver = false) {
        CartOnTrack rig;
        rig.track = trackObject.GetComponent<SplineCoupleHandler>();
        rig.track->teamColor = team;
        const std::string number = std::to_string(static_cast<int>(team));
        SceneObject& yard = SceneObject::Create("Yard" + number);
        yard.AddComponent<Team>();
        rig.yard = &yard;
        trackObject.SetParent(&yard, true);
        SceneObject& o = SceneObject::Create("Cart" + number, &yard);
        SceneObject& pile = SceneObject::Create("Pile", &o);
        pile.SetLocalPosition({0, 0.9f, -1.0f});
        rig.object = &o;
        rig.cart = &o.AddComponent<Cart>();
        rig.cart->teamColor = team;
        rig.cart->railStackParent = &pile;
        rig.cart->animationDuration = 0.2f;
        rig.cart->heightDifference = 0.16f;
        rig.cart->widthDifference = 0.75f;
        rig.crew = &o.AddComponent<CartAttachedPeopleController>();
        rig.crew->cartPeopleState = crewState;
        rig.crew->railThrowAnimationTime = 0.3f;
        rig.crew->isAI = true;  // no entry zones here
        rig.follower = &o.AddComponent<PathFollower>();
        rig.follower->spline = trackObject.Find("Phase1/Ghost")->GetComponent<SplinePath>();
        rig.follower->startPercent = 0.05;
        rig.setter = &o.AddComponent<CartRailSetter>();
        rig.setter->miniJumpPower = 1.0f;
        rig.setter->miniJumpDuration = 0.1f;
        rig.setter->jumpToSplinePower = 2.0f;
        rig.setter->jumpToSplineDuration = 0.2f;
        rig.setter->settingInterval = 0.25f;
        rig.movement = computerDriver ? &o.AddComponent<CartMovementAI>()
                                      : &o.AddComponent<CartMovement>();
        return rig;
    }
};
