/*
 * Joins the command line to the engine at start-up: it checks and installs content, then turns the
 * start options into a build index. ReadStartOptions fills level and scene, StartSceneIndex
 * resolves them against the engine's build list, and LoadStartScene takes the index. The build
 * list must therefore be installed before an index is looked up.
 */
#include "BuildList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "CommandLine.h"
#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/content/ContentLibrary.h"

const ComponentRegistry& GameComponentRegistry() {
    // Built on the first call by adding the game's types to the defaults, then shared by later
    // callers.
    static const ComponentRegistry registry = [] {
        ComponentRegistry r = ComponentRegistry::Default();
        AddGameComponentTypes(r);
        return r;
    }();
    return registry;
}

bool CheckGameContent(const std::string& contentDirectory) {
    // A separate engine takes the content here, so the check leaves the one that will run
    // untouched.
    Engine checker;
    ContentLibrary& content = InstallContent(checker, contentDirectory, GameComponentRegistry());
    const std::vector<ContentError> errors = content.CheckAll();
    if (errors.empty())
        return true;
    PrintContentErrors(errors);
    std::fprintf(stderr, "tracklayer: the content in %s is not valid; the game does not start\n",
                 contentDirectory.c_str());
    return false;
}

bool InstallGameContent(Engine& engine, const std::string& contentDirectory) {
    ContentLibrary& content = InstallContent(engine, contentDirectory, GameComponentRegistry());
    if (content.errors().empty())
        return true;
    PrintContentErrors(content.errors());
    return false;
}

std::optional<int> StartSceneIndex(const Engine& engine, std::optional<int> level,
                                   const std::optional<std::string>& scene, std::string& error) {
    const int scenes = static_cast<int>(engine.buildList().size());
    if (scene) {
        // In any case, as dump finds scenes.
        auto same = [](std::string_view a, std::string_view b) {
            // The four-iterator form also compares lengths, so "cave" does not match "cave2". The
            // casts are needed because tolower is undefined for negative char values.
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) ==
                       std::tolower(static_cast<unsigned char>(y));
            });
        };
        for (int i = 0; i < scenes; ++i) {
            if (same(engine.buildList()[static_cast<size_t>(i)].name, *scene))
                return i;
        }
        error = "no scene named \"" + *scene + "\" in the build list";
        return std::nullopt;
    }
    const int index = level.value_or(0);
    if (index < 0 || index >= scenes) {
        error = "no scene with build index " + std::to_string(index) + " (the build has " +
                std::to_string(scenes) + ", 0 to " + std::to_string(scenes - 1) + ")";
        return std::nullopt;
    }
    return index;
}

bool ReadStartOptions(CommandLine& line, std::optional<int>& level,
                      std::optional<std::string>& scene) {
    scene = line.Value("--scene");
    if (line.Has("--level") && scene) {
        line.Fail("give --level or --scene, not both");
        return false;
    }
    // Cleared so that an absent option reaches StartSceneIndex as no level, which it takes as 0.
    level.reset();
    if (line.Has("--level"))
        level = static_cast<int>(line.Integer("--level", 0));
    return true;
}

void LoadStartScene(Engine& engine, int startIndex) {
    // startScene outlives this call, so a value from an earlier start must be cleared; index 0
    // then leaves it empty.
    FirstScene::startScene.reset();
    if (startIndex != 0)
        FirstScene::startScene = startIndex;
    engine.LoadScene(0);
}
