/*
 * Converts between a map of text values and the JSON text that prefs are kept as. Reading is all
 * or nothing: a single value that is not a string rejects the whole text.
 */
#include "platform/file/PrefsText.h"

#include <ctime>
#include <nlohmann/json.hpp>

std::string PrefsToText(const PrefsValues& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values)
        doc[key] = value;
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<PrefsValues> PrefsFromText(std::string_view text, std::string* why) {
    const auto fail = [why](std::string reason) -> std::optional<PrefsValues> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    // With exceptions turned off, a syntax error gives a discarded value, which has to be tested
    // before the type check below.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded())
        return fail("not valid JSON");
    if (!doc.is_object())
        return fail("not a JSON object");
    PrefsValues values;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string())
            return fail("the value of \"" + key + "\" is not a string");
        values.emplace(key, value.get<std::string>());
    }
    return values;
}

std::string PrefsStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp is 16 characters and a terminator, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}
