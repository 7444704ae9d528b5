#pragma once
// Marker of every event class: what the event hub stores.

namespace vexoEventSystem {

class IEvent {
public:
    virtual ~IEvent() = default;
};

}  // namespace vexoEventSystem
