#pragma once
// The level IDs of the authored level order, as the first scene's level manager lists them in
// content/scenes/start.json (a level's ID is its build index).
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct AuthoredLevel {
    int id = -1;
    std::string name;
};

// What a test parameterised by the level shows of it.
inline void PrintTo(const AuthoredLevel& level, std::ostream* out) {
    *out << level.name << " (level " << level.id << ")";
}

// The authored order with each level's name.
inline std::vector<AuthoredLevel> AuthoredLevels() {
    std::ifstream in(std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content/scenes/start.json");
    const nlohmann::json start = nlohmann::json::parse(in, nullptr, false, true);
    std::vector<AuthoredLevel> levels;
    if (!start.is_object())
        return levels;
    for (const auto& object : start.value("objects", nlohmann::json::array())) {
        for (const auto& component : object.value("components", nlohmann::json::array())) {
            if (component.value("type", "") != "LevelManager")
                continue;
            for (const auto& entry : component.value("levelOrder", nlohmann::json::array()))
                levels.push_back({entry.value("LevelID", -1), entry.value("LevelName", "")});
        }
    }
    return levels;
}

inline std::vector<int> AuthoredLevelIds() {
    std::ifstream in(std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content/scenes/start.json");
    const nlohmann::json start = nlohmann::json::parse(in, nullptr, false, true);
    std::vector<int> ids;
    if (!start.is_object())
        return ids;
    for (const auto& object : start.value("objects", nlohmann::json::array())) {
        for (const auto& component : object.value("components", nlohmann::json::array())) {
            if (component.value("type", "") != "LevelManager")
                continue;
            for (const auto& entry : component.value("levelOrder", nlohmann::json::array()))
                ids.push_back(entry.value("LevelID", -1));
        }
    }
    return ids;
}
