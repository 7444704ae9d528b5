#pragma once
// Sends a by-name message to an object each time its own object is shown: how a panel's opening
// starts its own animations (the fail panel's StartFailPanelAnimations) without code.

#include <string>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class SendMessageOnEnable : public Component {
    TL_COMPONENT(SendMessageOnEnable)

    // --- designer settings
    Ref<SceneObject> target;
    std::string message;

    TL_FIELDS(SendMessageOnEnable, t) {
        t.Field("target", &SendMessageOnEnable::target).Required();
        t.Field("message", &SendMessageOnEnable::message).Required();
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnEnabled() override;
};
