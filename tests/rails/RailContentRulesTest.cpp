// What `tracklayer check` (and the game before it starts) refuses in rail content: catalogues
// missing a colour the game asks for, pool types nobody provides, pools without a template, rail
// templates without what a rail needs. Each error names the file, the object and the field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

namespace {
using json = nlohmann::ordered_json;

// Runs the content checks on a small level written to disk. Level holds a sound level as JSON, a
// case's spoil function damages one copy of it, and Check writes the files, installs them into a
// fresh Engine and returns the errors found. The first test shows that the unspoiled level gives
// none, so an error in the second test comes from the spoiling. Cases edit the JSON by index, so
// the order in which Level fills its arrays and component lists must stay in step with them.
json Material(const char* name, const char* color) {
    return {{"name", name}, {"color", color}};
}

// A sound little level: managers with every colour, one pool per type, a Blue spot and a grid.
struct Level {
    // Cases erase components by position: 3 is the SphereCollider trigger and 4 the Rigidbody.
    // Insert new components after those, or update the cases.
    json rail = {{"root",
                  {{"name", "Rail"},
                   {"components",
                    {{{"type", "Rail"}, {"teamColor", "@"}},
                     {{"type", "MeshRenderer"}},
                     {{"type", "BoxCollider"}},
                     {{"type", "SphereCollider"}, {"isTrigger", true}},
                     {{"type", "Rigidbody"}},
                     {{"type", "ConstantForce"}}}}}}};
    // Component 1 names the pool the burst goes back to, and it has to agree with the pool entry
    // using this template. One case overwrites it.
    json burst = {{"root",
                   {{"name", "Burst"},
                    {"components",
                     {{{"type", "ParticleEffect"}},
                      {{"type", "DisableAfterSeconds"}, {"poolType", "GatherParticle@"}}}}}}};
    // The template the grid copies, written without colour replacement. It asks for Red, while the
    // spot placed directly in the yard asks for Blue, so the two depend on different pools.
    json spot = {{"root",
                  {{"name", "Spot"},
                   {"components", {{{"type", "RailSpawner"}, {"railColorToSpawn", "Red"}}}}}}};
    // Explicit arrays, so that a list left empty is written as [] and not as null.
    json pools = json::array();
    json prefabInfos = json::array();
    json materialInfos = json::array();
    json extraObjects = json::array();

    // Two separate loops fix the indices the cases use: pools 0 to 2 are the Blue, Red and Green
    // rails, and 3 to 5 the bursts in the same colour order. So pools.erase(5) drops
    // GatherParticleGreen, which prefabInfos[2] then asks for in vain.
    Level() {
        const char* colors[] = {"Blue", "Red", "Green"};
        for (const char* c : colors) {
            pools.push_back({{"prefab", {{"prefab", std::string("prefabs/rail") + c + ".json"}}},
                             {"maximumInstances", 2},
                             {"poolType", std::string("Rail") + c}});
            prefabInfos.push_back({{"teamColor", c},
                                   {"railPoolType", std::string("Rail") + c},
                                   {"gatherParticleType", std::string("GatherParticle") + c}});
            materialInfos.push_back({{"teamColor", c},
                                     {"materials", {Material("Body", "#2973FF")}},
                                     {"trailMaterial", Material("Trail", "#8DB5FF")}});
        }
        for (const char* c : colors) {
            pools.push_back({{"prefab", {{"prefab", std::string("prefabs/burst") + c + ".json"}}},
                             {"maximumInstances", 1},
                             {"poolType", std::string("GatherParticle") + c}});
        }
        // Grey comes last, at index 3, where a case erases it. It has no trail, prefab record or
        // pool, and the level still counts as sound.
        materialInfos.push_back(
            {{"teamColor", "Grey"}, {"materials", {Material("Grey", "#8C8F94")}}});
    }

    // Assembled from the fields at the time of the call, so a spoil made beforehand shows up in
    // the scene. The object names form the paths the cases expect, such as Yard/Spot.
    json Scene() const {
        json objects = json::array();
        objects.push_back(
            {{"name", "Managers"},
             {"components",
              {{{"type", "PoolManager"}, {"pools", pools}},
               {{"type", "RailPrefabsManager"}, {"railPrefabInfos", prefabInfos}},
               {{"type", "RailMaterialsManager"}, {"railMaterialInfos", materialInfos}}}}});
        objects.push_back(
            {{"name", "Yard"},
             {"children",
              {{{"name", "Spot"},
                {"components", {{{"type", "RailSpawner"}, {"railColorToSpawn", "Blue"}}}}},
               {{"name", "Grid"},
                {"components",
                 {{{"type", "RailSpawnerSpawner"},
                   {"railSpawnerPrefab", {{"prefab", "prefabs/spot.json"}}},
                   {"rows", 2},
                   {"columns", 2}}}}}}}});
        for (const json& o : extraObjects)
            objects.push_back(o);
        return {{"objects", objects}};
    }
};

struct Case {
    const char* name;
    // Changes a fresh Level in place before anything is written to disk.
    std::function<void(Level&)> spoil;
    // What the error must name; an empty file means the scene.
    std::string file, objectPath, field, fragment;
};

std::vector<ContentError> Check(const Level& level, const TempDir& dir) {
    auto write = [&](const std::string& file, const json& value) {
        // An ofstream does not create missing directories. The temporary stream closes at the end
        // of its statement, so each file is complete before the content is read.
        std::filesystem::create_directories((dir.path() / file).parent_path());
        std::ofstream(dir.path() / file) << value.dump(2);
    };
    write("build.json", {{"scenes", {"scenes/level.json"}}, {"layers", {{"Default", 0}}}});
    write("scenes/level.json", level.Scene());
    // One template per colour: "@" in the base stands for the colour.
    for (const std::string c : {"Blue", "Red", "Green"}) {
        // Works on the JSON text, so a placeholder is replaced at any depth, even inside a longer
        // string: for Red, "GatherParticle@" becomes "GatherParticleRed". Searching from the start
        // each time ends because no colour name contains "@".
        auto colored = [&c](json value) {
            std::string text = value.dump();
            for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
                text.replace(at, 1, c);
            return json::parse(text);
        };
        write("prefabs/rail" + c + ".json", colored(level.rail));
        write("prefabs/burst" + c + ".json", colored(level.burst));
    }
    write("prefabs/spot.json", level.spot);
    ComponentRegistry registry = ComponentRegistry::Default();
    // The level files use game components such as RailSpawner, so these types join the registry
    // before it is handed to the content.
    AddGameComponentTypes(registry);
    Engine engine;
    // The errors are returned by value and so outlive the local engine.
    return InstallContent(engine, dir.path().string(), registry).CheckAll();
}

TEST(RailContentRules, TheSoundLevelPasses) {
    TempDir dir;
    const auto errors = Check(Level(), dir);
    for (const ContentError& e : errors)
        ADD_FAILURE() << e.ToString();
}

TEST(RailContentRules, EachFaultIsReportedWithItsFileObjectAndField) {
    // The rail and burst bases are shared by three colours, so spoiling one spoils all three
    // templates, and a case names just one of the resulting errors. With every burst returning to
    // GatherParticleRed, the Red pool still agrees, but pools[3], the Blue one, does not.
    const std::vector<Case> cases = {
        {"a materials catalogue without Grey", [](Level& l) { l.materialInfos.erase(3); }, "",
         "Managers", "RailMaterialsManager.railMaterialInfos", "no record for Grey"},
        {"a trail material missing",
         [](Level& l) { l.materialInfos[1]["trailMaterial"] = nullptr; }, "", "Managers",
         "RailMaterialsManager.railMaterialInfos[1].trailMaterial", "Red record needs a trail"},
        {"a prefab catalogue without Green", [](Level& l) { l.prefabInfos.erase(2); }, "",
         "Managers", "RailPrefabsManager.railPrefabInfos", "no record for Green"},
        {"a catalogue's burst pool nobody provides", [](Level& l) { l.pools.erase(5); }, "",
         "Managers", "RailPrefabsManager.railPrefabInfos[2].gatherParticleType",
         "no pool of the PoolManager provides GatherParticleGreen"},
        {"a spot whose rail pool nobody provides", [](Level& l) { l.pools.erase(0); }, "",
         "Yard/Spot", "RailSpawner.railColorToSpawn",
         "Blue rails come from pool RailBlue, but no pool"},
        {"a grid's spot whose colour the catalogue lacks",
         [](Level& l) { l.spot["root"]["components"][0]["railColorToSpawn"] = "Grey"; }, "",
         "Yard/Grid", "RailSpawnerSpawner.railSpawnerPrefab.railColorToSpawn",
         "no record for Grey"},
        {"a grid whose template is no spot",
         [](Level& l) { l.spot["root"]["components"] = json::array(); }, "", "Yard/Grid",
         "RailSpawnerSpawner.railSpawnerPrefab", "has no RailSpawner"},
        {"a pool without a template", [](Level& l) { l.pools[1]["prefab"] = nullptr; }, "",
         "Managers", "PoolManager.pools[1].prefab", "the pool RailRed has no template"},
        {"a pooled burst that goes back to another pool",
         [](Level& l) { l.burst["root"]["components"][1]["poolType"] = "GatherParticleRed"; }, "",
         "Managers", "PoolManager.pools[3].prefab",
         "returns it to pool GatherParticleRed, but it comes from pool GatherParticleBlue"},
        {"a rail template in another colour's pool",
         [](Level& l) {
             // Pool 1 is RailRed, and railBlue.json is a valid template that Check writes anyway,
             // so the colour is the only thing wrong.
             l.pools[1]["prefab"] = {{"prefab", "prefabs/railBlue.json"}};
         },
         "", "Managers", "PoolManager.pools[1].prefab",
         "its rail template is Blue, whose rails go back to pool RailBlue, but it comes from pool "
         "RailRed"},
        {"a rail template without its trigger",
         [](Level& l) { l.rail["root"]["components"].erase(3); }, "prefabs/railRed.json", "Rail",
         "Rail", "SphereCollider trigger"},
        {"a rail template without its body",
         [](Level& l) { l.rail["root"]["components"].erase(4); }, "prefabs/railGreen.json", "Rail",
         "Rail", "needs a Rigidbody"},
        {"a level whose pools and rail catalogue are empty",
         [](Level& l) {
             // With the catalogue emptied as well, the spot is expected to report the missing
             // record, not the missing pool as in the earlier Yard/Spot case.
             l.pools = json::array();
             l.prefabInfos = json::array();
         },
         "", "Yard/Spot", "RailSpawner.railColorToSpawn", "the RailPrefabsManager has no record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Level and directory for each case keep one fault from leaking into the next.
        Level level;
        c.spoil(level);
        TempDir dir;
        const auto errors = Check(level, dir);
        const std::string file = c.file.empty() ? "scenes/level.json" : c.file;
        bool found = false;
        for (const ContentError& e : errors) {
            // One match among the errors is enough, since a single fault may cause several. The
            // file is compared by its ending, which leaves room for a leading directory, and the
            // message by a fragment; the path and field must match exactly.
            found =
                found || (e.file.ends_with(file) && e.objectPath == c.objectPath &&
                          e.field == c.field && e.message.find(c.fragment) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << file << ": " << c.objectPath << ": " << c.field
                           << ": ..." << c.fragment << "...";
        // Lists what was reported instead, so a changed wording or path can be read from the test
        // output.
        if (!found) {
            for (const ContentError& e : errors)
                ADD_FAILURE() << "got " << e.ToString();
        }
    }
}

}  // namespace
