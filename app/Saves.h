#pragma once
// What every subcommand that touches saved progress needs: the cipher's key text from the
// settings file, and the prefs store's directory (--data-dir, or the player's data home).
#include <filesystem>
#include <optional>
#include <string_view>

class ArgParser;
class Engine;

// Reads settings.json of the content folder (the default one unless given) and gives the save
// cipher its key text. On a missing or wrong file prints the error (naming the file and field)
// and returns false.
bool LoadSaveSettings(std::string_view command);
bool LoadSaveSettings(std::string_view command, const std::filesystem::path& contentDirectory);
// The value of --data-dir, or the default data directory.
std::filesystem::path DataDirectory(ArgParser& args);
// The help line of --data-dir, shared by every command.
extern const char* const kDataDirHelp;
