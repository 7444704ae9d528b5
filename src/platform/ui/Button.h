#pragma once
// A button: runs its click listeners when pressed and released on its element while it is
// interactable. A button that is not interactable still takes the pointer, so a press on it does
// not fall through to the elements behind.

#include <functional>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/ui/EventSystem.h"

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
    TL_COMPONENT(Button)

    // A click bound in the scene: the by-name message sent to an object (platform/ui/Messages.h).
    struct MessageCall {
        Ref<SceneObject> target;
        std::string message;

        TL_RECORD_FIELDS(MessageCall, t) {
            t.Field("target", &MessageCall::target).Required();
            t.Field("message", &MessageCall::message).Required();
        }
    };

    // --- designer settings
    bool interactable = true;
    std::vector<MessageCall> onClickMessages;

    Button() = default;
    // Listeners added by code stay with the original; the scene's message calls are copied.
    Button(const Button& other);

    // --- listeners added by code; the id removes one
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    // Runs the scene's message calls, then the code listeners, as a click does.
    void Click();
    bool isPressed() const { return _pressed; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;
    void RemapReferences(const ObjectRemap& remap) override;

    TL_FIELDS(Button, t) {
        t.Field("interactable", &Button::interactable);
        t.Field("onClickMessages", &Button::onClickMessages);
    }

protected:
    void OnDisabled() override { _pressed = false; }

private:
    struct Listener {
        int id;
        std::function<void()> call;
    };
    std::vector<Listener> _listeners;
    int _nextListenerId = 1;
    bool _pressed = false;
};
