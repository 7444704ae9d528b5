/*
 * Finds the content directory and loads the game settings from a JSON file, refusing malformed
 * input instead of falling back to defaults. Load goes from the raw bytes to the checked value:
 * text check, parse, object check, then the one field it reads. Each failed check goes through
 * Fail, which throws SettingsError with the file name, so a returned GameSettings has passed them
 * all.
 */
#include "platform/Settings.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/JsonText.h"

namespace fs = std::filesystem;

namespace {
[[noreturn]] void Fail(const fs::path& file, std::string_view field, std::string_view problem) {
    if (field.empty())
        throw SettingsError(fmt::format("{}: {}", file.string(), problem));
    throw SettingsError(fmt::format("{}: field \"{}\": {}", file.string(), field, problem));
}

bool IsPrintableAscii(char c) {
    // Excludes the space as well as control characters. Bytes from 0x80 up fail whether char is
    // signed or not: they are either negative or above 0x7f.
    return c > ' ' && c < 0x7f;
}
}  // namespace

fs::path Settings::ContentDirectory() {
    // An empty variable counts as unset; a set one is returned as it is, without a look at the
    // disk.
    if (const char* dir = std::getenv("TRACKLAYER_CONTENT_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    // An installed game runs from the folder that holds its content; a developer's build from
    // anywhere in the source tree.
    std::error_code ec;
    // With ec a failed lookup reads as false and falls through to the source tree instead of
    // throwing.
    if (fs::is_regular_file(fs::path("content") / "build.json", ec))
        return "content";
    return fs::path(TRACKLAYER_SOURCE_DIR) / "content";
}

fs::path Settings::DefaultFile() {
    return ContentDirectory() / "settings.json";
}

GameSettings Settings::Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail(file, "", "cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    if (const std::string problem = JsonTextProblem(text.str()); !problem.empty())
        Fail(file, "", problem);
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        // Every library error, not only syntax: a number too large for a double is one too.
        Fail(file, "", fmt::format("not valid JSON ({})", e.what()));
    }
    if (!doc.is_object())
        Fail(file, "", "must hold a JSON object");

    GameSettings settings;
    constexpr std::string_view kKey = "saveKeyText";
    auto key = doc.find(kKey);
    if (key == doc.end())
        Fail(file, kKey, "missing");
    if (!key->is_string())
        Fail(file, kKey, "must be a text");
    settings.saveKeyText = key->get<std::string>();
    if (settings.saveKeyText.size() != kSaveKeyTextLength) {
        Fail(file, kKey,
             fmt::format("must be {} characters long, not {}", kSaveKeyTextLength,
                         settings.saveKeyText.size()));
    }
    for (char c : settings.saveKeyText) {
        if (!IsPrintableAscii(c)) {
            Fail(file, kKey, "must hold only ASCII letters, digits and punctuation");
        }
    }
    return settings;
}
