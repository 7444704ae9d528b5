/*
 * Sends a log line to one place: the innermost living LogCapture if there is one, otherwise
 * standard error unless quiet is set. Captures form a stack through a global pointer, each
 * remembering the one it replaced, so they must be destroyed in the reverse order of their
 * creation.
 */
#include "platform/Log.h"

#include <cstdio>

namespace {
LogCapture* g_capture = nullptr;
bool g_quiet = false;
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    if (g_capture != nullptr) {
        g_capture->_entries.push_back({level, std::string(line)});
        return;
    }
    if (g_quiet)
        return;
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

LogCapture::LogCapture() : _outer(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    g_capture = _outer;
}

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const Entry& e : _entries)
        out.push_back(e.text);
    return out;
}

bool LogCapture::Contains(std::string_view exactLine) const {
    for (const Entry& e : _entries) {
        if (e.text == exactLine)
            return true;
    }
    return false;
}

int LogCapture::CountContaining(std::string_view fragment) const {
    int n = 0;
    for (const Entry& e : _entries) {
        if (e.text.find(fragment) != std::string::npos)
            ++n;
    }
    return n;
}
