/*
 * Splits script lines into words and converts numbers both ways with the standard from_chars and
 * to_chars, which ignore the locale. The typed readers share one strict template and the writers
 * another, so a rule changed there holds for every number type.
 */
#include "platform/headless/ScriptText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <type_traits>

// The words are views into `line`, so the text behind it must outlive them.
std::vector<std::string_view> ScriptText::Words(std::string_view line) {
    std::vector<std::string_view> words;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && space(line[i]))
            ++i;
        size_t end = i;
        while (end < line.size() && !space(line[end]))
            ++end;
        // Spaces at the end of the line leave `end` equal to `i`, and no empty word is added.
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::string_view ScriptText::WithoutComment(std::string_view line) {
    const size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

namespace {
// An empty word, a leading `+` or an out-of-range value gives nullopt, and so does "2.5s", where
// parsing stops at the `s`.
template <class T>
std::optional<T> Read(std::string_view word) {
    T value{};
    const char* end = word.data() + word.size();
    const auto [at, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || at != end)
        return std::nullopt;
    // from_chars accepts "inf" and "nan", so they are turned away here.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

// Writes no terminating zero; the returned pointer marks the end.
template <class T>
char* WriteNumber(char* out, T value) {
    return std::to_chars(out, out + ScriptText::kNumberChars, value).ptr;
}
}  // namespace

std::optional<double> ScriptText::Number(std::string_view word) {
    return Read<double>(word);
}

std::optional<float> ScriptText::Float(std::string_view word) {
    return Read<float>(word);
}

std::optional<int64_t> ScriptText::Integer(std::string_view word) {
    return Read<int64_t>(word);
}

bool ScriptText::ReadFile(const std::string& path, std::string& text, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (file)
        bytes << file.rdbuf();
    // An empty file sets the fail bit on `bytes`, not on `file`, so it still reads as an empty
    // text.
    if (!file || file.bad()) {
        if (error != nullptr)
            *error = path + ": cannot read it: " + std::strerror(errno);
        return false;
    }
    text = bytes.str();
    return true;
}

std::string ScriptText::Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

char* ScriptText::Write(char* out, float value) {
    return WriteNumber(out, value);
}

char* ScriptText::Write(char* out, double value) {
    return WriteNumber(out, value);
}

char* ScriptText::Write(char* out, int64_t value) {
    return WriteNumber(out, value);
}
