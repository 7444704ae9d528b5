#pragma once
// The game's scenes come from the content folder's build list (content/build.json).
#include <string>

#include "platform/Engine.h"

class ComponentRegistry;

// The engine's component types and the game's: what content files may name.
const ComponentRegistry& GameComponentRegistry();
// Validates all content (as `tracklayer check` does) and prints every error to standard error;
// false if the game must not start.
bool CheckGameContent(const std::string& contentDirectory);
// Installs the content service on `engine` and gives it the build list; false (errors printed)
// if the build list cannot be read.
bool InstallGameContent(Engine& engine, const std::string& contentDirectory);
