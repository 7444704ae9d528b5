#pragma once
// The crew of a cart: which of its team's two characters ride it, summed up in one crew state
// that the cart's speed and its rail laying read; the crew's animations on the cart; the entry
// zones and the exit area of the player's cart.
//
// So far this holds the crew's scene data, the state and the end of a rail throw; attaching and
// detaching riders, their animations and the entry zones' switching come with the cart's logic.
// Content check: the cart's handle (the first animator on the cart or below it) must answer
// "UpAndDown" and "UpAndDownEnd", and the player's cart needs both entry zones, tagged
// "CartEntryPoint", and an exit area.

#include <cstdint>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class CartAttachedPeopleController : public Component {
    TL_COMPONENT(CartAttachedPeopleController)

    enum class CartPeopleState : int32_t {
        NoneAttached = 1,
        JustMinerAttachedAndPushing = 3,
        BothAttachedAndPushing = 5,
        SettingRail = 7,
    };

    // --- designer-set
    CartPeopleState cartPeopleState = CartPeopleState::NoneAttached;
    // Seconds a rail throw lasts at most.
    float railThrowAnimationTime = 0.0f;
    Ref<SceneObject> entryPointLeft;
    Ref<SceneObject> entryPointRight;
    Ref<SceneObject> exitArea;
    // Height of the exit area above the track.
    float exitAreaHeightOffset = 0.0f;
    // Computer-driven: the entry zones and the exit area are left alone.
    bool isAI = false;

    // --- the handle's triggers
    static constexpr const char* kUpAndDown = "UpAndDown";
    static constexpr const char* kUpAndDownEnd = "UpAndDownEnd";

    bool IsCartFullSpeed() const {
        return cartPeopleState == CartPeopleState::BothAttachedAndPushing;
    }
    // The foot boy's throw ended (the event at the end of its animation): back to pushing.
    void RailAnimationFinished();

    TL_FIELDS(CartAttachedPeopleController, t) {
        t.Field("cartPeopleState", &CartAttachedPeopleController::cartPeopleState);
        t.Field("railThrowAnimationTime", &CartAttachedPeopleController::railThrowAnimationTime)
            .Min(0);
        t.Field("entryPointLeft", &CartAttachedPeopleController::entryPointLeft);
        t.Field("entryPointRight", &CartAttachedPeopleController::entryPointRight);
        t.Field("exitArea", &CartAttachedPeopleController::exitArea);
        t.Field("exitAreaHeightOffset", &CartAttachedPeopleController::exitAreaHeightOffset);
        t.Field("isAI", &CartAttachedPeopleController::isAI);
    }
    void CheckContent(FieldContext& context) const;
};

TL_ENUM_NAMES(CartAttachedPeopleController::CartPeopleState,
              {CartAttachedPeopleController::CartPeopleState::NoneAttached, "NoneAttached"},
              {CartAttachedPeopleController::CartPeopleState::JustMinerAttachedAndPushing,
               "JustMinerAttachedAndPushing"},
              {CartAttachedPeopleController::CartPeopleState::BothAttachedAndPushing,
               "BothAttachedAndPushing"},
              {CartAttachedPeopleController::CartPeopleState::SettingRail, "SettingRail"});
