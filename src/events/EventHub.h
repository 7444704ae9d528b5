#pragma once
// Keeps one instance of each event class, created on first request and never removed.

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "events/AEvent.h"
#include "events/EventTrace.h"
#include "events/IEvent.h"

namespace vexoEventSystem {

class EventHub {
public:
    // The one instance of event class T. A class that is not an AEvent fails with
    // std::bad_cast and nothing is stored.
    template <class T>
    T* Get() {
        static_assert(std::is_base_of_v<IEvent, T>, "events implement IEvent");
        static_assert(std::is_default_constructible_v<T>,
                      "events have a parameterless constructor");
        const std::type_index key(typeid(T));
        auto it = _events.find(key);
        if (it == _events.end()) {
            auto created = std::make_unique<T>();
            auto* asEvent = dynamic_cast<AEvent<>*>(static_cast<IEvent*>(created.get()));
            if (asEvent == nullptr) {
                throw std::bad_cast();
            }
            asEvent->SetTraceName(TypeNameOf<T>());
            it = _events.emplace(key, std::move(created)).first;
        }
        return static_cast<T*>(it->second.get());
    }

    size_t eventCount() const { return _events.size(); }

private:
    std::unordered_map<std::type_index, std::unique_ptr<IEvent>> _events;
};

}  // namespace vexoEventSystem
