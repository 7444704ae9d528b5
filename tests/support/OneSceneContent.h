#pragma once
// A copy of the shipped content folder whose build list holds one scene, scenes/main.json, made
// of `objects` (the members of its object list): what the content check says of that scene, each
// line starting "main.json".

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

inline std::vector<std::string> CheckOneScene(const std::string& objects) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(fs::path(TRACKLAYER_SOURCE_DIR) / "content", dir.path(), fs::copy_options::recursive);
    // The shipped build list's tags and layers, with this one scene.
    nlohmann::json build;
    std::ifstream(dir.path() / "build.json") >> build;
    build["scenes"] = {"scenes/main.json"};
    std::ofstream(dir.path() / "build.json") << build.dump();
    std::ofstream(dir.path() / "scenes/main.json") << R"({"objects": [)" << objects << "]}";
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    Engine engine;
    ContentLibrary& library = InstallContent(engine, dir.path().string(), registry);
    std::vector<std::string> errors;
    const std::string scene = (dir.path() / "scenes" / "main.json").string();
    for (const ContentError& e : library.CheckAll()) {
        const std::string line = e.ToString();
        if (line.rfind(scene, 0) == 0)
            errors.push_back("main.json" + line.substr(scene.size()));
    }
    return errors;
}
