#pragma once
// The build index of a scene of the shipped content by its build-list name (-1 if none), for
// tests that start the game on a scene: indexes move as scenes join the build list.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

inline int BuildIndexOf(const std::string& name) {
    std::ifstream file(std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content" / "build.json");
    const auto build = nlohmann::json::parse(file, nullptr, false, /*ignore_comments=*/true);
    if (!build.is_object() || !build.contains("scenes"))
        return -1;
    const auto& scenes = build["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].is_object() && scenes[i].value("name", "") == name)
            return static_cast<int>(i);
    }
    return -1;
}
