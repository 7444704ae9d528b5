#pragma once
// Records every event raised while it lives (it is the bus's trace sink), with the frame it was
// raised on and its payload as text ("Blue,true"), so a test reads a run the way `sim --trace`
// writes it.

#include <string>
#include <string_view>
#include <vector>

#include "events/EventTrace.h"
#include "platform/Engine.h"

struct RaisedEvent {
    int frame = 0;
    std::string name;
    std::string payload;  // values joined with ','
};

class EventLog : public vexoEventSystem::EventTraceSink {
public:
    explicit EventLog(Engine& engine) : _engine(engine) {
        vexoEventSystem::EventTrace::SetSink(this);
    }
    ~EventLog() override { vexoEventSystem::EventTrace::SetSink(nullptr); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Raised(std::string_view eventName, const vexoEventSystem::TraceValue* values,
                int count) override {
        RaisedEvent e{_engine.frameCount(), std::string(eventName), ""};
        for (int i = 0; i < count; ++i) {
            const auto& v = values[i];
            if (i > 0)
                e.payload += ",";
            using Kind = vexoEventSystem::TraceValue::Kind;
            switch (v.kind) {
                case Kind::Name: e.payload += std::string(v.name); break;
                case Kind::Bool: e.payload += v.flag ? "true" : "false"; break;
                case Kind::Float: e.payload += std::to_string(v.number); break;
                case Kind::Int: e.payload += std::to_string(v.integer); break;
            }
        }
        events.push_back(std::move(e));
    }
    int Count(const std::string& name, const std::string& payload = "*") const {
        int n = 0;
        for (const RaisedEvent& e : events)
            n += e.name == name && (payload == "*" || e.payload == payload) ? 1 : 0;
        return n;
    }
    // Frame of the first such raise, or -1.
    int FirstFrame(const std::string& name) const {
        for (const RaisedEvent& e : events)
            if (e.name == name)
                return e.frame;
        return -1;
    }

    std::vector<RaisedEvent> events;

private:
    Engine& _engine;
};
