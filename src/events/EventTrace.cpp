/*
 * Writes each raised event as one JSON object per line. Raised stamps the event with the current
 * frame and time, FormatLine builds the text without touching the file, and the line is then
 * written and flushed. A file that failed to open turns every raise into a no-op.
 */
#include "events/EventTrace.h"

#include "platform/Time.h"

namespace vexoEventSystem {

namespace {
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            out += code;
        } else {
            out += c;
        }
    }
}

void AppendNumber(std::string& out, double value) {
    char text[32];
    // Nine significant digits are enough to read a float back exactly.
    std::snprintf(text, sizeof text, "%.9g", value);
    out += text;
}
}  // namespace

// Frame 12 at time 0.5 with a float payload of 2 gives
// {"frame":12,"time":0.5,"event":"SlowTheGameDown","payload":[2]}. A count of 0 gives an empty
// array and never reads values, which may then be null.
std::string EventTrace::FormatLine(int frame, double gameTime, std::string_view eventName,
                                   const TraceValue* values, int count) {
    std::string line = "{\"frame\":" + std::to_string(frame) + ",\"time\":";
    AppendNumber(line, gameTime);
    line += ",\"event\":\"";
    AppendEscaped(line, eventName);
    line += "\",\"payload\":[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line += ',';
        const TraceValue& v = values[i];
        switch (v.kind) {
            case TraceValue::Kind::Int:
                line += std::to_string(v.integer);
                break;
            case TraceValue::Kind::Float:
                AppendNumber(line, v.number);
                break;
            case TraceValue::Kind::Bool:
                line += v.flag ? "true" : "false";
                break;
            case TraceValue::Kind::Name:
                line += '"';
                AppendEscaped(line, v.name);
                line += '"';
                break;
        }
    }
    line += "]}";
    return line;
}

EventTraceFile::EventTraceFile(const std::string& path) : _file(std::fopen(path.c_str(), "w")) {}

EventTraceFile::~EventTraceFile() {
    // Unhooks itself before closing, so no later raise reaches a destroyed sink; a different sink
    // stays set.
    if (EventTrace::sink() == this)
        EventTrace::SetSink(nullptr);
    if (_file != nullptr)
        std::fclose(_file);
}

void EventTraceFile::Raised(std::string_view eventName, const TraceValue* values, int count) {
    if (_file == nullptr)
        return;
    const std::string line =
        EventTrace::FormatLine(Time::frameCount(), Time::timeAsDouble(), eventName, values, count);
    std::fwrite(line.data(), 1, line.size(), _file);
    std::fputc('\n', _file);
    // Flushed per line, so lines already raised are not left in the buffer if the process crashes.
    std::fflush(_file);
    ++_lines;
}

}  // namespace vexoEventSystem
