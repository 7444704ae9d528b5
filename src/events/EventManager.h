#pragma once
// The process-wide access point to the event hub. Raisers call Get<T>() at every raise:
//
//     EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);

#include "events/EventHub.h"

namespace vexoEventSystem {

class EventManager {
public:
    template <class T>
    static T* Get() {
        return hub().Get<T>();
    }

private:
    // Created on first use and alive until the process ends; handlers registered on its events
    // survive scene loads.
    static EventHub& hub() {
        static EventHub _eventHub;
        return _eventHub;
    }
};

}  // namespace vexoEventSystem
