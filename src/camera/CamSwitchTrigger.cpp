/*
 * Turns the entry of a tagged collider into a view switch: the handler filters on the tag, then
 * hands camStates to the shared MyCamSwitcher. The content check reports ahead of play the two
 * setups in which that could not work.
 */
#include "camera/CamSwitchTrigger.h"

#include "platform/Log.h"

void CamSwitchTrigger::OnTriggerEntered(Collider& other) {
    if (!other.sceneObject().CompareTag("Player"))
        return;
    if (MyCamSwitcher* switcher = MyCamSwitcher::Instance.get()) {
        switcher->SwitchToCam(camStates);
    } else {
        Log::Warningf("CamSwitchTrigger on \"{}\": no MyCamSwitcher in the scene",
                      sceneObject().name());
    }
}

void CamSwitchTrigger::CheckContent(FieldContext& context) const {
    if (!MyCamSwitcher::IsView(camStates)) {
        FieldContext::Scope scope(context, "camStates");
        context.Error(FieldCodec<MyCamSwitcher::CamStates>::Dump(camStates) +
                      " is not a view the switcher plays (DefaultCam or TransitionCam)");
    }
    // One trigger among several colliders is enough, so solid colliders may sit beside it.
    bool trigger = false;
    for (const Collider* collider : sceneObject().GetComponents<Collider>())
        trigger = trigger || collider->isTrigger();
    if (!trigger)
        context.Error("needs a trigger collider on the same object to be entered");
}
