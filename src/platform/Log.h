#pragma once
// The engine's debug log: plain text lines. By default they go to standard error, as plain text:
// rich-text tags (<color=cyan>, </color>, <b>, ...) are left out and Debug lines only show when
// verbose. A LogCapture collects every line as it was written instead, so tests can assert on
// exact lines at any level.

#include <fmt/format.h>

#include <cstdio>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Debug: developer chatter (a rival's route, its catch-up), hidden unless verbose.
enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {
void Write(LogLevel level, std::string_view line);
inline void Debug(std::string_view line) {
    Write(LogLevel::Debug, line);
}
inline void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
inline void Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
inline void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

// Formatted in a buffer on the stack: a line of up to 500 characters takes no heap.
template <class... Args>
void Writef(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), format, std::forward<Args>(args)...);
    Write(level, std::string_view(line.data(), line.size()));
}
template <class... Args>
void Debugf(fmt::format_string<Args...> format, Args&&... args) {
    Writef(LogLevel::Debug, format, std::forward<Args>(args)...);
}
template <class... Args>
void Infof(fmt::format_string<Args...> format, Args&&... args) {
    Writef(LogLevel::Info, format, std::forward<Args>(args)...);
}
template <class... Args>
void Warningf(fmt::format_string<Args...> format, Args&&... args) {
    Writef(LogLevel::Warning, format, std::forward<Args>(args)...);
}
template <class... Args>
void Errorf(fmt::format_string<Args...> format, Args&&... args) {
    Writef(LogLevel::Error, format, std::forward<Args>(args)...);
}
// Silences the default sink (captures still receive lines); for tools whose stdout matters.
void SetQuiet(bool quiet);
// Lets Debug lines through to the default sink (`--verbose`); off by default.
void SetVerbose(bool verbose);
bool verbose();
// The default sink's form of a line: a level prefix, the text without its rich-text tags, a
// newline. Written piece by piece, without a copy.
void WritePlain(std::FILE* to, LogLevel level, std::string_view line);
}  // namespace Log

// Captures every log line written while it lives; captures nest, the innermost one receives.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return _entries; }
    std::vector<std::string> lines() const;
    bool Contains(std::string_view exactLine) const;
    // How many lines contain `fragment`.
    int CountContaining(std::string_view fragment) const;
    void Clear() { _entries.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    LogCapture* _outer;
    std::vector<Entry> _entries;
};
