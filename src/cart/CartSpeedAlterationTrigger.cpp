/*
 * Hands the entering cart its speed change; an object without the Cart tag or a CartMovement does
 * not use the trigger up.
 */
#include "cart/CartSpeedAlterationTrigger.h"

#include "cart/CartMovement.h"
#include "platform/Physics.h"

void CartSpeedAlterationTrigger::OnTriggerEntered(Collider& other) {
    if (_triggered || !other.sceneObject().CompareTag("Cart"))
        return;
    CartMovement* movement = other.sceneObject().GetComponent<CartMovement>();
    if (movement == nullptr)
        return;
    movement->SetSplineFollowSpeed(multiplier, secondsNeededForCompleteEffectiveness);
    _triggered = true;
}
