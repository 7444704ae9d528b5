// Values a level loads with but with which a team can never finish: a rival that cannot walk or
// carry, carts that cannot move, a grid without spots, rails of a phase the track does not have,
// a track without phases. Each, written into a shipped level, makes `check` fail naming the
// file, the object path and the field; before, the level passed and ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Spoils one value at a time in a fresh copy of the shipped content folder and expects the content
// check to report exactly where the damage is. Cases() supplies the table, and its edits reach
// their value through Override, Top and ComponentOf, which return references into the parsed
// scene. The test parses the scene, applies the edit, writes the file back and only then lets the
// library read the folder. Folder, engine and library are made anew for each case, so no edit
// leaks into the next; only the component registry is shared.
struct Case {
    const char* name;
    const char* file;  // of the content folder, changed by `spoil`
    std::function<void(json&)> spoil;
    std::string objectPath, field, message;
};

// The object of a scene's top-level list named `name`.
json& Top(json& scene, const std::string& name) {
    for (json& o : scene["objects"]) {
        if (o.value("name", "") == name)
            return o;
    }
    // Throwing ends the whole test, so a renamed object in the shipped level shows up here and not
    // as a spoil that changed nothing.
    throw std::runtime_error("no object " + name);
}

// The members of the first component of `type` on an object.
json& ComponentOf(json& object, const std::string& type) {
    for (json& c : object["components"]) {
        if (c.value("type", "") == type)
            return c;
    }
    throw std::runtime_error("no component " + type);
}

// A yard's override of its child at `path` in a race level.
json& Override(json& scene, const std::string& yard, const std::string& path) {
    // The yard must exist, but operator[] adds missing keys, so an override the level does not
    // have yet is created. The path is one plain key, even when it contains a slash.
    return Top(scene, yard)["overrides"][path];
}

std::vector<Case> Cases() {
    return {
        {"a rival that does not walk", "scenes/race1.json",
         [](json& s) {
             // Zero is the boundary: a speed must be strictly above 0, while the capacity below
             // may equal its minimum of 1.
             Override(s, "RedYard", "Miner")["components"]["AIRailGatherer"]["speed"] = 0;
         },
         "RedYard/Miner", "overrides.Miner.components.AIRailGatherer.speed", "0 must be above 0"},
        {"a rival that walks backwards", "scenes/race1.json",
         [](json& s) {
             Override(s, "GreenYard", "FootBoy")["components"]["AIRailGatherer"]["speed"] = -4;
         },
         "GreenYard/FootBoy", "overrides.FootBoy.components.AIRailGatherer.speed",
         "-4 must be above 0"},
        {"a rival that carries nothing", "scenes/race1.json",
         [](json& s) {
             Override(s, "RedYard", "FootBoy")["components"]["AIRailGatherer"]["capacity"] = 0;
         },
         "RedYard/FootBoy", "overrides.FootBoy.components.AIRailGatherer.capacity",
         "0 is below the minimum 1"},
        {"carts with no speed", "scenes/start.json",
         [](json& s) { ComponentOf(Top(s, "Tuning"), "GameDataManager")["maxCartSpeed"] = 0; },
         "Tuning", "components[0].GameDataManager.maxCartSpeed", "0 must be above 0"},
        {"carts whose speed is left out", "scenes/start.json",
         [](json& s) { ComponentOf(Top(s, "Tuning"), "GameDataManager").erase("maxCartSpeed"); },
         "Tuning", "components[0].GameDataManager.maxCartSpeed", "required field"},
        {"a grid of no rows", "scenes/race2.json",
         [](json& s) {
             Override(s, "RedYard", "Grid3")["components"]["RailSpawnerSpawner"]["rows"] = 0;
         },
         "RedYard/Grid3", "overrides.Grid3.components.RailSpawnerSpawner.rows",
         "0 is below the minimum 1"},
        {"a grid of fewer than no columns", "scenes/race2.json",
         [](json& s) {
             Override(s, "BlueYard", "Grid1")["components"]["RailSpawnerSpawner"]["columns"] = -3;
         },
         "BlueYard/Grid1", "overrides.Grid1.components.RailSpawnerSpawner.columns",
         "-3 is below the minimum 1"},
        {"a grid of phase 3 beside a track of two", "scenes/race1.json",
         [](json& s) { Override(s, "GreenYard", "Grid3") = json::object(); }, "GreenYard/Grid3",
         "RailSpawnerSpawner.railSpawnerPrefab.phaseNo",
         "phase 3 is not a phase of the Green track, which has 2"},
        {"a first grid given the spots of phase 3", "scenes/race1.json",
         [](json& s) {
             // A two-element list starting with a string becomes a key and its value, so this
             // assigns an object. The reference is well formed; only the phase of the spots it
             // names clashes with the track, hence a field path that ends inside the prefab.
             Override(s, "BlueYard",
                      "Grid1")["components"]["RailSpawnerSpawner"]["railSpawnerPrefab"] = {
                 {"prefab", "prefabs/rails/spots/blue3.json"}};
         },
         "BlueYard/Grid1", "RailSpawnerSpawner.railSpawnerPrefab.phaseNo",
         "phase 3 is not a phase of the Blue track, which has 2"},
        {"a spot of phase 0", "scenes/race1.json",
         [](json& s) {
             // The spot stands at the top level, outside the yards, so its object path is its bare
             // name and its colour decides the track. With 2 phases the valid numbers are 1 and 2.
             s["objects"].push_back(json::parse(R"({"name": "Spot", "components": [
                 {"type": "RailSpawner", "railColorToSpawn": "Red", "phaseNo": 0}]})"));
         },
         "Spot", "RailSpawner.phaseNo", "phase 0 is not a phase of the Red track, which has 2"},
        {"a track without phases", "scenes/race1.json",
         [](json& s) {
             json& track = Override(s, "RedYard", "Track")["components"]["SplineCoupleHandler"];
             // json::array() writes an explicit empty list. Both lists are emptied, yet the
             // expected error names phaseSplines.
             track["phaseSplines"] = json::array();
             track["phaseTransitionSplines"] = json::array();
         },
         "RedYard/Track", "SplineCoupleHandler.phaseSplines", "a track needs at least one phase"},
    };
}

}  // namespace

TEST(UnplayableValues, EachIsRefusedNamingTheFileObjectAndField) {
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy(fs::path(TRACKLAYER_SOURCE_DIR) / "content", dir.path(),
                 fs::copy_options::recursive);
        const fs::path file = dir.path() / c.file;
        // The last two arguments make bad JSON throw and let comments through. The temporary
        // stream closes at the end of this statement, before the same file is opened for writing.
        json scene = json::parse(std::ifstream(file), nullptr, true, true);
        c.spoil(scene);
        // The unnamed stream is flushed and closed at the semicolon, so the library finds a
        // complete file.
        std::ofstream(file) << scene.dump(2);

        Engine engine;
        const std::vector<ContentError> errors =
            InstallContent(engine, dir.path().string(), registry).CheckAll();
        if (errors.empty()) {
            ADD_FAILURE() << "the level passes the check";
            // Going on keeps the other cases running and keeps errors[0] below from being read on
            // an empty list.
            continue;
        }
        bool found = false;
        for (const ContentError& e : errors) {
            // One matching error is enough, since a bad value may raise others too. File, object
            // path and field must be equal, the message need only contain the expected text.
            found = found ||
                    (e.file == file.lexically_normal().string() && e.objectPath == c.objectPath &&
                     e.field == c.field && e.message.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << "first of " << errors.size() << ": " << errors[0].ToString();
    }
}
