#include "BuildList.h"

#include <cstdio>

#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/content/ContentLibrary.h"

const ComponentRegistry& GameComponentRegistry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r = ComponentRegistry::Default();
        AddGameComponentTypes(r);
        return r;
    }();
    return registry;
}

bool CheckGameContent(const std::string& contentDirectory) {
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

std::optional<int> StartSceneIndex(std::string_view command, const Engine& engine,
                                   std::optional<int> level,
                                   std::optional<std::string_view> scene) {
    const int scenes = static_cast<int>(engine.buildList().size());
    if (scene) {
        for (int i = 0; i < scenes; ++i) {
            if (engine.buildList()[static_cast<size_t>(i)].name == *scene)
                return i;
        }
        std::fprintf(stderr, "tracklayer %.*s: no scene named \"%.*s\" in the build list\n",
                     static_cast<int>(command.size()), command.data(),
                     static_cast<int>(scene->size()), scene->data());
        return std::nullopt;
    }
    const int index = level.value_or(0);
    if (index < 0 || index >= scenes) {
        std::fprintf(stderr, "tracklayer %.*s: no scene with build index %d (the build has %d)\n",
                     static_cast<int>(command.size()), command.data(), index, scenes);
        return std::nullopt;
    }
    return index;
}

void LoadStartScene(Engine& engine, int startIndex) {
    FirstScene::startScene.reset();
    if (startIndex != 0)
        FirstScene::startScene = startIndex;
    engine.LoadScene(0);
}
