/*
 * Sends a log line to one of two places. Write gives it to the innermost living capture if there
 * is one; otherwise the quiet and verbose flags decide whether WritePlain puts it on standard
 * error. Captures form a chain through _outer with g_capture at its head, so they must be
 * destroyed in the reverse order of their creation.
 */
#include "platform/Log.h"

#include <array>
#include <cstdio>

namespace {
LogCapture* g_capture = nullptr;
bool g_quiet = false;
bool g_verbose = false;

// The length of the rich-text tag at the start of `text` ("<color=cyan>", "</b>"), or 0 when
// it starts with none: "<<<" or "a < b" stay as they are.
size_t TagLength(std::string_view text) {
    static constexpr std::array<std::string_view, 5> kNames = {"color", "size", "b", "i",
                                                               "material"};
    if (text.size() < 3 || text[0] != '<')
        return 0;
    const bool closing = text[1] == '/';
    const std::string_view rest = text.substr(closing ? 2 : 1);
    for (std::string_view name : kNames) {
        // A name that ends the text is passed over, which keeps text[start] in range. For <bold>
        // the name b fits, but the o after it is neither > nor =, so the search goes on.
        if (rest.substr(0, name.size()) != name || rest.size() == name.size())
            continue;
        const size_t start = (closing ? 2 : 1) + name.size();
        if (text[start] == '>')
            return start + 1;
        // Only an opening tag carries a value: <color=#FF0000>, <size=40>.
        if (closing || text[start] != '=')
            continue;
        // In <size=40> start is 5 and the > stands at 8, so the length is 9. An empty value or
        // another < before the > makes it no tag.
        for (size_t i = start + 1; i < text.size(); ++i) {
            if (text[i] == '>')
                return i > start + 1 ? i + 1 : 0;
            if (text[i] == '<')
                return 0;
        }
    }
    return 0;
}
}  // namespace

void Log::WritePlain(std::FILE* to, LogLevel level, std::string_view line) {
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    std::fputs(prefix, to);
    size_t from = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '<')
            continue;
        const size_t tag = TagLength(line.substr(i));
        if (tag == 0)
            continue;
        // For a<b>x the tag at 1 is 3 long: a is written, i moves to 3 and from to 4, where x
        // begins.
        std::fwrite(line.data() + from, 1, i - from, to);
        i += tag - 1;
        from = i + 1;
    }
    std::fwrite(line.data() + from, 1, line.size() - from, to);
    std::fputc('\n', to);
}

void Log::Write(LogLevel level, std::string_view line) {
    // Tested before the flags, so a capture also gets Debug lines and works while the log is
    // quiet.
    if (g_capture != nullptr) {
        g_capture->_entries.push_back({level, std::string(line)});
        return;
    }
    if (g_quiet || (level == LogLevel::Debug && !g_verbose))
        return;
    WritePlain(stderr, level, line);
}

void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

void Log::SetVerbose(bool verbose) {
    g_verbose = verbose;
}

bool Log::verbose() {
    return g_verbose;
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

// A line counts once, however often the fragment occurs in it.
int LogCapture::CountContaining(std::string_view fragment) const {
    int n = 0;
    for (const Entry& e : _entries) {
        if (e.text.find(fragment) != std::string::npos)
            ++n;
    }
    return n;
}
