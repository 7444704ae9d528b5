#pragma once
// The bus's trace hook: while a sink is set, every raise is reported to it before its handlers
// run, with the event class's name and its payload values, so nested raises follow the raise
// that caused them. With no sink set a raise pays one pointer test and allocates nothing.
//
//     EventTraceFile file("trace.jsonl");        // one JSON line per raise
//     EventTrace::SetSink(&file);
//     ...
//     EventTrace::SetSink(nullptr);
//
// Enum payloads with a name table (TeamColor, GameState) are reported by name.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Fields.h"

namespace vexoEventSystem {

// One payload value of a raise.
struct TraceValue {
    enum class Kind : uint8_t { Int, Float, Bool, Name };
    Kind kind = Kind::Int;
    long long integer = 0;
    double number = 0.0;
    bool flag = false;
    std::string_view name;
};

template <class T>
TraceValue ToTraceValue(const T& value) {
    TraceValue out;
    if constexpr (std::is_same_v<T, bool>) {
        out.kind = TraceValue::Kind::Bool;
        out.flag = value;
    } else if constexpr (std::is_enum_v<T>) {
        out.integer = static_cast<long long>(value);
        if constexpr (requires { EnumNames<T>::kValues; }) {
            for (const auto& [member, name] : EnumNames<T>::kValues) {
                if (member == value) {
                    out.kind = TraceValue::Kind::Name;
                    out.name = name;
                }
            }
        }
    } else if constexpr (std::is_integral_v<T>) {
        out.integer = static_cast<long long>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        out.kind = TraceValue::Kind::Float;
        out.number = static_cast<double>(value);
    } else {
        static_assert(sizeof(T) == 0, "no trace form for this payload type");
    }
    return out;
}

// Receives every raise while it is the trace sink.
class EventTraceSink {
public:
    virtual ~EventTraceSink() = default;
    virtual void Raised(std::string_view eventName, const TraceValue* values, int count) = 0;
};

class EventTrace {
public:
    static EventTraceSink* sink() { return _sink; }
    static void SetSink(EventTraceSink* sink) { _sink = sink; }

    // {"frame":12,"time":0.2,"event":"CartEntered","payload":["Blue"]}, without a line end.
    static std::string FormatLine(int frame, double gameTime, std::string_view eventName,
                                  const TraceValue* values, int count);

private:
    static inline EventTraceSink* _sink = nullptr;
};

// Writes one JSON line per raise to a file, stamped with the engine's frame and game time. A
// write that fails (a full disk) stops the writing: failed() says so and error() why.
class EventTraceFile final : public EventTraceSink {
public:
    // Opens (truncates) `path`; check isOpen(), and error() for why not.
    explicit EventTraceFile(const std::string& path);
    ~EventTraceFile() override;
    EventTraceFile(const EventTraceFile&) = delete;
    EventTraceFile& operator=(const EventTraceFile&) = delete;

    bool isOpen() const { return _file != nullptr; }
    bool failed() const { return !_error.empty(); }
    // The system's reason ("No space left on device"); empty while every line went out.
    const std::string& error() const { return _error; }
    int linesWritten() const { return _lines; }
    void Raised(std::string_view eventName, const TraceValue* values, int count) override;
    // Closes the file; false (with error()) when a line or the close itself failed.
    bool Close();

private:
    void Fail(int error);

    std::FILE* _file = nullptr;
    int _lines = 0;
    std::string _error;
};

// The class name of T as the compiler spells it ("CartEntered"), for naming events.
template <class T>
constexpr std::string_view TypeNameOf() {
    constexpr std::string_view whole = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    constexpr size_t start = whole.find(marker) + marker.size();
    constexpr size_t end = whole.find_first_of(";]", start);
    return whole.substr(start, end - start);
}

}  // namespace vexoEventSystem
