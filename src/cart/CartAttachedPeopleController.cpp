/*
 * Returns the crew state to pushing when a rail throw ends, and checks the scene data the crew
 * relies on: the animator's triggers for every cart, the entry zones and exit area for the
 * player's alone.
 */
#include "cart/CartAttachedPeopleController.h"

#include "game/AnimatorContract.h"
#include "platform/Animation.h"

void CartAttachedPeopleController::RailAnimationFinished() {
    // An end event that finds another state, say NoneAttached, changes nothing, so a late one
    // cannot put absent riders back on the cart.
    if (cartPeopleState == CartPeopleState::SettingRail)
        cartPeopleState = CartPeopleState::BothAttachedAndPushing;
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
    // Scope puts the field's name into the error's context; the tag is read once the reference is
    // known to be set.
    for (const Zone& zone :
         {Zone{"entryPointLeft", entryPointLeft}, Zone{"entryPointRight", entryPointRight}}) {
        FieldContext::Scope scope(context, zone.field);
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
