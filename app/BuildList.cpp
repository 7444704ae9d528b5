#include "BuildList.h"

#include <cstdio>

#include "game/GameComponentTypes.h"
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
