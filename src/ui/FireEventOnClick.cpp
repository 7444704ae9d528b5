#include "ui/FireEventOnClick.h"

#include "platform/ui/Messages.h"

void FireEventOnClick::CheckContent(FieldContext& context) const {
    if (!gO) {
        FieldContext::Scope scope(context, "gO");
        context.Error("must name the object that receives the message");
    }
    if (!MessageRegistry::IsRegistered(messageToSend)) {
        FieldContext::Scope scope(context, "messageToSend");
        context.Error("\"" + messageToSend + "\" is no operation any component offers");
    }
}

void FireEventOnClick::OnPointerDown(const PointerEventData&) {
    if (gO)
        SendMessage(*gO, messageToSend);
}
