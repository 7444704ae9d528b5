/*
 * Finds the content and data folders for a command and gives the save cipher its key text.
 * LoadSaveSettings leaves that text in Helper instead of returning it, so a command must call it
 * before anything deciphers a record.
 */
#include "Saves.h"

#include <cstdio>

#include "CommandLine.h"
#include "levels/Helper.h"
#include "platform/Settings.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"

bool LoadSaveSettings(std::string_view command) {
    return LoadSaveSettings(command, Settings::ContentDirectory());
}

bool LoadSaveSettings(std::string_view command, const std::filesystem::path& contentDirectory) {
    try {
        // If Load throws, SetHash is not reached and the cipher keeps the text it had.
        Helper::SetHash(Settings::Load(contentDirectory / "settings.json").saveKeyText);
        return true;
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "tracklayer %.*s: %s\n", static_cast<int>(command.size()),
                     command.data(), e.what());
        return false;
    }
}

std::filesystem::path DataDirectory(const CommandLine& line) {
    if (auto dir = line.Value("--data-dir"))
        return std::filesystem::path(*dir);
    return FilePrefsStore::DefaultDirectory();
}

std::string ContentDirectory(const CommandLine& line) {
    if (auto dir = line.Value("--content"))
        return *dir;
    return DefaultContentDirectory();
}
