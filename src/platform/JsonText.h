#pragma once
// What a JSON text holds that the JSON reader cannot take safely, found before it is read.

#include <string>
#include <string_view>

// Lists and objects nest at most this deep in a content text, counted from its outer value; the
// deepest sound scene (objects nested 64 deep, with overrides and a field value 16 deep) stays
// near 150.
inline constexpr int kMaxJsonNesting = 256;

// The first place where `text` nests lists and objects deeper than `maxNesting` (the reader
// recurses once per level, and copies a deep value when a later key makes its object grow), or
// holds a number no double holds (which the reader refuses without saying where): the error
// text with its line and column, or "" when the text may be read. Strings and comments are
// skipped as the reader skips them.
std::string JsonTextProblem(std::string_view text, int maxNesting = kMaxJsonNesting);
