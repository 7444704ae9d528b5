#include "Saves.h"

#include <cstdio>

#include "ArgParser.h"
#include "levels/Helper.h"
#include "platform/Settings.h"
#include "platform/file/FilePrefsStore.h"

const char* const kDataDirHelp =
    "  --data-dir DIR        where the saved progress lives (default: $XDG_DATA_HOME/tracklayer\n"
    "                        or ~/.local/share/tracklayer)\n";

bool LoadSaveSettings(std::string_view command) {
    return LoadSaveSettings(command, Settings::ContentDirectory());
}

bool LoadSaveSettings(std::string_view command, const std::filesystem::path& contentDirectory) {
    try {
        Helper::SetHash(Settings::Load(contentDirectory / "settings.json").saveKeyText);
        return true;
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "tracklayer %.*s: %s\n", static_cast<int>(command.size()),
                     command.data(), e.what());
        return false;
    }
}

std::filesystem::path DataDirectory(ArgParser& args) {
    if (auto dir = args.Value("--data-dir"))
        return std::filesystem::path(*dir);
    return FilePrefsStore::DefaultDirectory();
}
