/*
 * Checks in content that a target is set and passes the message name to the shared message check;
 * at run time each enable sends it, unless the target is null.
 */
#include "ui/SendMessageOnEnable.h"

#include "game/RequiredReferences.h"
#include "platform/ui/Messages.h"

void SendMessageOnEnable::CheckContent(FieldContext& context) const {
    RequiredReferences::Check(context, {{"target", static_cast<bool>(target)}},
                              "it receives the message");
    RequiredReferences::CheckMessage(context, "message", message);
}

void SendMessageOnEnable::OnEnabled() {
    if (target)
        SendMessage(*target, message);
}
