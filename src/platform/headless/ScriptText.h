#pragma once
// The words and numbers of the game's line-based text files (input scripts, replays): reading
// them strictly (a number is the whole word, finite) and writing numbers so that they read back
// to the same bits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScriptText {
public:
    // The words of a line, split at spaces and tabs (a carriage return counts as a space).
    static std::vector<std::string_view> Words(std::string_view line);
    // The line without its comment (from `#` on).
    static std::string_view WithoutComment(std::string_view line);

    static std::optional<double> Number(std::string_view word);
    static std::optional<float> Float(std::string_view word);
    static std::optional<int64_t> Integer(std::string_view word);
    // The bytes of a file; false with `error` set to "PATH: cannot read it: why".
    static bool ReadFile(const std::string& path, std::string& text, std::string* error);
    // "text" in double quotes, for messages.
    static std::string Quoted(std::string_view text);

    // The shortest text that reads back to the same value, written at `out` (room for
    // kNumberChars); returns the end. No allocation.
    static constexpr size_t kNumberChars = 32;
    static char* Write(char* out, float value);
    static char* Write(char* out, double value);
    static char* Write(char* out, int64_t value);
};
