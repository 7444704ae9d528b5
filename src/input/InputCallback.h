#pragma once
// A static subscriber list of the input manager: handlers run in the order they subscribed, a
// handler subscribed twice runs twice, and a raise runs the list as it stood when it began.
// Raising allocates nothing; subscribing copies the list (handlers subscribe when enabled).

#include "events/AEvent.h"
#include "events/Handler.h"

template <class... Args>
class InputCallback {
public:
    using Handler = vexoEventSystem::Handler<Args...>;

    void Subscribe(Handler handler) {
        if (handler)
            _handlers.Append(handler);
    }
    // Removes the last subscription equal to `handler`; nothing if there is none.
    void Unsubscribe(Handler handler) {
        if (handler)
            _handlers.RemoveLast(handler);
    }
    void Raise(Args... args) const { _handlers.Invoke(args...); }
    size_t subscriberCount() const { return _handlers.size(); }

private:
    vexoEventSystem::detail::HandlerList<Args...> _handlers;
};
