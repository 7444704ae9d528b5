#pragma once
// Base of the finger-input providers: turns the raw pointer into finger-down, finger-update and
// finger-up calls with a screen position (pixels, from the bottom-left corner), which the input
// manager on the same object subscribes to. Subscribers run in the order they subscribed; a
// provider with no subscribers just reads the pointer.

#include "events/AEvent.h"
#include "events/Handler.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class AInputProvider : public Component {
public:
    using FingerHandler = vexoEventSystem::Handler<Vec3>;
    // A subscriber list of one finger call.
    class FingerCallback {
    public:
        void Subscribe(FingerHandler handler) {
            if (handler)
                _handlers.Append(handler);
        }
        // Removes the last subscription equal to `handler`; nothing if there is none.
        void Unsubscribe(FingerHandler handler) {
            if (handler)
                _handlers.RemoveLast(handler);
        }
        size_t subscriberCount() const { return _handlers.size(); }

    private:
        friend class AInputProvider;
        vexoEventSystem::detail::HandlerList<Vec3> _handlers;
    };

    // --- designer settings
    // Ignore a finger (or mouse press) that starts on a user-interface element, for its whole
    // gesture: no down, no updates, no up.
    bool considerFingerOverUI = false;

    // --- subscriber lists
    FingerCallback OnFingerDown;
    FingerCallback OnFingerUpdate;
    FingerCallback OnFingerUp;

    // --- raising
    void InvokeOnFingerDown(Vec3 pos) { OnFingerDown._handlers.Invoke(pos); }
    void InvokeOnFingerUpdate(Vec3 pos) { OnFingerUpdate._handlers.Invoke(pos); }
    void InvokeOnFingerUp(Vec3 pos) { OnFingerUp._handlers.Invoke(pos); }

protected:
    AInputProvider() = default;
    // Copies get the settings, never the subscribers of the original.
    AInputProvider(const AInputProvider& other)
        : Component(other), considerFingerOverUI(other.considerFingerOverUI) {}
};
