#pragma once
// The game's scenes come from the content folder's build list (content/build.json).
#include <optional>
#include <string>
#include <string_view>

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

class CommandLine;
// Reads --level and --scene; false (the command line refused, status 2) when both are given.
bool ReadStartOptions(CommandLine& line, std::optional<int>& level,
                      std::optional<std::string>& scene);
// Where a run starts: the build index of --level INDEX or of --scene NAME (a build-list name),
// or the first scene. On a bad value returns nullopt with `error` saying why.
std::optional<int> StartSceneIndex(const Engine& engine, std::optional<int> level,
                                   const std::optional<std::string>& scene, std::string& error);
// Loads the start-up scene (build index 0) and, for another start, asks it to open that scene
// once start-up has run (see FirstScene), so the kept start-up objects exist under every scene.
void LoadStartScene(Engine& engine, int startIndex);
