#include "ui/SendMessageOnEnable.h"

#include "platform/ui/Messages.h"

void SendMessageOnEnable::CheckContent(FieldContext& context) const {
    if (!target) {
        FieldContext::Scope scope(context, "target");
        context.Error("must name the object that receives the message");
    }
    if (!MessageRegistry::IsRegistered(message)) {
        FieldContext::Scope scope(context, "message");
        context.Error("\"" + message + "\" is no operation any component offers");
    }
}

void SendMessageOnEnable::OnEnabled() {
    if (target)
        SendMessage(*target, message);
}
