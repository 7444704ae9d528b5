#pragma once
// The game's settings file, content/settings.json: values supplied with the build rather than
// written in code. Read once at start-up.
//
//   {
//     "saveKeyText": "17 printable ASCII characters"
//   }
//
// saveKeyText is the key text of the save cipher: every build that must read the same saves has
// to ship the same text.

#include <filesystem>
#include <stdexcept>
#include <string>

struct GameSettings {
    std::string saveKeyText;
};

// A settings file that is missing or wrong; the message names the file and the field.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Settings {
constexpr size_t kSaveKeyTextLength = 17;

// The content directory: $TRACKLAYER_CONTENT_DIR if set, else ./content if it holds a build
// list, else the source tree's content/.
std::filesystem::path ContentDirectory();
// ContentDirectory() / "settings.json".
std::filesystem::path DefaultFile();
// Reads and checks a settings file; throws SettingsError.
GameSettings Load(const std::filesystem::path& file);
}  // namespace Settings
