/*
 * Scans a text once without building a tree. Strings, comments and numbers are passed over whole,
 * so brackets inside strings and comments don't count towards the depth. The current line, its
 * start and the depth are carried along, so an error can name its place without a second pass. The
 * first problem ends the scan.
 */
#include "platform/JsonText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::string JsonTextProblem(std::string_view text, int maxNesting) {
    size_t line = 1;
    size_t lineStart = 0;
    int depth = 0;
    auto at = [&](size_t i) {
        return fmt::format("line {}, column {}: ", line, i - lineStart + 1);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote doesn't end the
            // string.
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            // Stepping back lets the main loop meet the newline again and count the line.
            if (i < text.size() && text[i] == '\n')
                --i;  // an unclosed string; the reader reports it
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i + 1 < text.size() && text[i + 1] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i) {
                if (text[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            }
            ++i;
        } else if (c == '[' || c == '{') {
            // With maxNesting 2, [[ passes and the third bracket of [[[ is reported at column 3.
            if (++depth > maxNesting) {
                return at(i) + fmt::format(
                                   "lists and objects nest deeper than {} levels; no content "
                                   "file needs more",
                                   maxNesting);
            }
        } else if (c == ']' || c == '}') {
            // Held at 0, so a stray closing bracket can't make room for deeper nesting later.
            depth = std::max(depth - 1, 0);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            bool scaled = false;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                         std::strchr("+-.eE", text[end]) != nullptr)) {
                scaled = scaled || text[end] == 'e' || text[end] == 'E';
                ++end;
            }
            // 1e999 has an exponent, so strtod checks it and gives infinity; 12345 has none and is
            // short, so it skips the string copy.
            const std::string_view number = text.substr(i, end - i);
            // Without an exponent a number needs over 300 digits to overflow.
            if ((scaled || number.size() > 300) &&
                !std::isfinite(std::strtod(std::string(number).c_str(), nullptr))) {
                return "not valid JSON: " + at(i) +
                       fmt::format("number overflow parsing '{}'", number.substr(0, 40));
            }
            i = end - 1;
        }
    }
    return {};
}
