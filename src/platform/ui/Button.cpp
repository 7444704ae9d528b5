/*
 * Runs a button's clicks: pointer events set and clear the pressed flag, and a click on an
 * interactable button sends the scene's messages and then calls the listeners added by code.
 * Listener ids count up and are not reused on removal, so an old id cannot remove a newer
 * listener.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Messages.h"

Button::Button(const Button& other)
    : Component(other), interactable(other.interactable), onClickMessages(other.onClickMessages) {}

int Button::AddListener(std::function<void()> listener) {
    const int id = _nextListenerId++;
    _listeners.push_back({id, std::move(listener)});
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() {
    _listeners.clear();
}

void Button::Click() {
    for (const MessageCall& call : onClickMessages) {
        if (SceneObject* target = call.target.get())
            SendMessage(*target, call.message);
    }
    // A listener may add or remove listeners, or destroy this button.
    const Ref<Button> self(this);
    // Loops over a copy, so a listener that adds or removes others affects only later clicks; one
    // removed midway still runs this time.
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& l : listeners) {
        if (!self)
            return;
        if (l.call)
            l.call();
    }
}

void Button::OnPointerDown(const PointerEventData&) {
    _pressed = interactable;
}
void Button::OnPointerUp(const PointerEventData&) {
    _pressed = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable)
        Click();
}

void Button::RemapReferences(const ObjectRemap& remap) {
    for (MessageCall& call : onClickMessages)
        remap.Apply(call.target);
}
