#pragma once
// Forwards a press on its user-interface element as a by-name message to another object: the
// components of `gO` that have an operation called `messageToSend` run it.

#include <string>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/ui/EventSystem.h"

class FireEventOnClick : public Component, public IPointerDownHandler {
    TL_COMPONENT(FireEventOnClick)

    // --- designer settings
    Ref<SceneObject> gO;
    std::string messageToSend;

    TL_FIELDS(FireEventOnClick, t) {
        t.Field("gO", &FireEventOnClick::gO).Required();
        t.Field("messageToSend", &FireEventOnClick::messageToSend).Required();
    }
    void CheckContent(FieldContext& context) const;

    void OnPointerDown(const PointerEventData& event) override;
};
