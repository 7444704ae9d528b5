/*
 * Turns a player's entry into a run of named messages, and checks the content for unregistered
 * names and a missing trigger collider.
 */
#include "camera/CameraRigTrigger.h"

#include <string>

#include "platform/ui/Messages.h"

void CameraRigTrigger::OnTriggerEntered(Collider& other) {
    if (!other.sceneObject().CompareTag("Player") || (once && _fired > 0))
        return;
    // Counted before sending, so with once set a message that leads back here finds the trigger
    // used up; an entry whose targets are gone counts as well.
    ++_fired;
    for (const Button::MessageCall& call : messages) {
        if (SceneObject* target = call.target.get())
            SendMessage(*target, call.message);
    }
}

void CameraRigTrigger::CheckContent(FieldContext& context) const {
    for (size_t i = 0; i < messages.size(); ++i) {
        if (!MessageRegistry::IsRegistered(messages[i].message)) {
            FieldContext::Scope scope(context, "messages[" + std::to_string(i) + "].message");
            context.Error("\"" + messages[i].message + "\" is no registered operation");
        }
    }
    bool trigger = false;
    for (const Collider* collider : sceneObject().GetComponents<Collider>())
        trigger = trigger || collider->isTrigger();
    if (!trigger)
        context.Error("needs a trigger collider on the same object to be entered");
}
