#include "BuildList.h"

#include <cstdio>

#include "platform/content/ContentLibrary.h"

bool CheckGameContent(const std::string& contentDirectory) {
    Engine checker;
    ContentLibrary& content = InstallContent(checker, contentDirectory);
    const std::vector<ContentError> errors = content.CheckAll();
    if (errors.empty())
        return true;
    PrintContentErrors(errors);
    std::fprintf(stderr, "tracklayer: the content in %s is not valid; the game does not start\n",
                 contentDirectory.c_str());
    return false;
}

bool InstallGameContent(Engine& engine, const std::string& contentDirectory) {
    ContentLibrary& content = InstallContent(engine, contentDirectory);
    if (content.errors().empty())
        return true;
    PrintContentErrors(content.errors());
    return false;
}
