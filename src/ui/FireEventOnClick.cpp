/*
 * Sends the chosen message on pointer down, not on release; the content check covers both its
 * target and its name.
 */
#include "ui/FireEventOnClick.h"

#include "game/RequiredReferences.h"
#include "platform/ui/Messages.h"

void FireEventOnClick::CheckContent(FieldContext& context) const {
    RequiredReferences::Check(context, {{"gO", static_cast<bool>(gO)}}, "it receives the message");
    RequiredReferences::CheckMessage(context, "messageToSend", messageToSend);
}

void FireEventOnClick::OnPointerDown(const PointerEventData&) {
    if (gO)
        SendMessage(*gO, messageToSend);
}
