#pragma once
// The text of a prefs store: one JSON object of text values, keys sorted, two-space indented.
// The file store (prefs.json) and the browser's store keep the same text, so a record can be
// copied from one to the other as it stands.

#include <optional>
#include <string>
#include <string_view>

#include "platform/PrefsStore.h"

// Invalid UTF-8 in a value is replaced rather than refused: the store must always be written.
std::string PrefsToText(const PrefsValues& values);
// Nullopt, with `why` saying what is wrong, unless `text` is a JSON object of texts.
std::optional<PrefsValues> PrefsFromText(std::string_view text, std::string* why);
// The time now in UTC, 20270104T101500Z: the name of a kept unreadable copy.
std::string PrefsStamp();
