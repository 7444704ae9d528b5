#pragma once
// What every subcommand that touches saved progress needs: the cipher's key text from the
// settings file, and the prefs store's directory (--data-dir, or the player's data home).
#include <filesystem>
#include <string_view>

class CommandLine;

// Reads settings.json of the content folder (the default one unless given) and gives the save
// cipher its key text. On a missing or wrong file prints the error (naming the file and field)
// and returns false.
bool LoadSaveSettings(std::string_view command);
bool LoadSaveSettings(std::string_view command, const std::filesystem::path& contentDirectory);
// The value of --data-dir, or the default data directory.
std::filesystem::path DataDirectory(const CommandLine& line);
// The value of --content, or the default content folder.
std::string ContentDirectory(const CommandLine& line);
