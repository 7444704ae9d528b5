/*
 * Turns event raises into JSON text and writes them to a file, one line each. Raised hands the
 * current frame and game time to FormatLine, then pushes the finished line out to disk. Raised,
 * Fail and Close share the file pointer and the error text: a null pointer means nothing more is
 * written, and the first error recorded is the one kept.
 */
#include "events/EventTrace.h"

#include <cerrno>
#include <cstring>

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
    std::snprintf(text, sizeof text, "%.9g", value);
    out += text;
}
}  // namespace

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

EventTraceFile::EventTraceFile(const std::string& path) : _file(std::fopen(path.c_str(), "w")) {
    if (_file == nullptr)
        _error = std::strerror(errno);
}

EventTraceFile::~EventTraceFile() {
    // Unhooks only itself, so a raise after this cannot reach a destroyed sink, while another sink
    // set meanwhile stays in place.
    if (EventTrace::sink() == this)
        EventTrace::SetSink(nullptr);
    Close();
}

// Needs an open file. An error of 0 is stored as EIO, so that failed() still turns true.
void EventTraceFile::Fail(int error) {
    if (_error.empty())
        _error = std::strerror(error != 0 ? error : EIO);
    std::fclose(_file);
    _file = nullptr;
}

void EventTraceFile::Raised(std::string_view eventName, const TraceValue* values, int count) {
    if (_file == nullptr)
        return;
    const std::string line =
        EventTrace::FormatLine(Time::frameCount(), Time::timeAsDouble(), eventName, values, count);
    // Each line goes out at once, so a run that dies leaves every event up to its end.
    errno = 0;
    // The flush brings a buffered write error to light here, so the line count covers only lines
    // that were flushed.
    if (std::fwrite(line.data(), 1, line.size(), _file) != line.size() ||
        std::fputc('\n', _file) == EOF || std::fflush(_file) != 0) {
        Fail(errno);
        return;
    }
    ++_lines;
}

// May be called again: with the file already closed it just repeats the verdict, false after any
// earlier failure.
bool EventTraceFile::Close() {
    if (_file != nullptr) {
        errno = 0;
        if (std::fclose(_file) != 0 && _error.empty())
            _error = std::strerror(errno != 0 ? errno : EIO);
        _file = nullptr;
    }
    return _error.empty();
}

}  // namespace vexoEventSystem
