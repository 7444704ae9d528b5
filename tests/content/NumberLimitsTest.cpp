// Numbers no level needs (a position of 1e38, a speed of 1e30) are refused where they are written,
// in every number a file can set: each field of every registered component type, the fields of
// the records they hold, the values behind setters, and an object's own transform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// One object whose component sets one number (at the end of `field`) far beyond any limit.
struct HugeCase {
    std::string type;
    std::string field;  // "settings.fogDensity", as errors name it below the type
    json value;         // the members that set it: {"settings": {"fogDensity": 1e30}}
};

constexpr double kHuge = 1e30;

// The object of case i.
std::string ObjectName(size_t i) {
    std::string name = "F";
    name += std::to_string(i);
    return name;
}

// A value of `kind` holding a huge number; null for kinds without numbers of their own.
json HugeOf(std::string_view kind, bool wholeNumber) {
    if (kind.starts_with("list of ")) {
        json inner = HugeOf(kind.substr(8), wholeNumber);
        return inner.is_null() ? inner : json::array({inner});
    }
    if (kind == "float" || kind == "double")
        return kHuge;
    if (kind == "int")
        return wholeNumber ? json(2'000'000'000) : json();
    if (kind == "Vec2")
        return {1, kHuge};
    if (kind == "Vec3" || kind == "rotation (Euler degrees)")
        return {1, 1, kHuge};
    if (kind == "curve")
        return json::parse(R"([{"time": 0, "value": 1e30}])");
    if (kind == "animator controller")
        return json::parse(R"({"layers": [{"states": [{"name": "Idle", "speed": 1e30}]}]})");
    return {};
}

// Every number of `table`, records included, each as a case of its own.
void Collect(const std::string& type, const FieldTableBase& table, const std::string& prefix,
             int depth, std::vector<HugeCase>& out) {
    for (const FieldInfo& f : table.fields()) {
        if (f.recordFields != nullptr) {
            if (depth > 4)
                continue;
            std::vector<HugeCase> inner;
            Collect(type, *f.recordFields(), "", depth + 1, inner);
            const bool list = f.kind.starts_with("list of ");
            for (HugeCase& c : inner) {
                out.push_back({type,
                               prefix + f.name + (list ? "[0]." : ".") + c.field,
                               {{f.name, list ? json::array({c.value}) : c.value}}});
            }
            continue;
        }
        // Whole numbers are bounded by their range unless they say what they measure.
        json value = HugeOf(f.kind, f.measure.has_value());
        if (!value.is_null())
            out.push_back({type, prefix + f.name, {{f.name, value}}});
    }
}

}  // namespace

TEST(NumberLimits, EveryNumberAFileSetsRefusesAHugeValueNamingItsField) {
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    std::vector<HugeCase> cases;
    for (const ComponentRegistry::Entry& e : registry.entries()) {
        if (e.fields != nullptr)
            Collect(e.name, *e.fields, "", 0, cases);
    }
    ASSERT_GT(cases.size(), 200u) << "the walk reaches the fields of every table";

    // One scene per component type, one object per case, so that errors of one case (required
    // fields, rules of the type) stay few per file.
    TempDir dir;
    json build = {{"scenes", json::array()}};
    std::vector<json> scenes;
    std::vector<std::string> sceneOf;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = "scenes/" + cases[i].type + ".json";
        if (sceneOf.empty() || sceneOf.back() != file) {
            sceneOf.push_back(file);
            build["scenes"].push_back(file);
            scenes.push_back({{"objects", json::array()}});
        }
        json component = {{"type", cases[i].type}};
        for (const auto& [key, value] : cases[i].value.items())
            component[key] = value;
        scenes.back()["objects"].push_back(
            {{"name", ObjectName(i)}, {"components", json::array({component})}});
    }
    fs::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "build.json") << build.dump();
    for (size_t s = 0; s < scenes.size(); ++s)
        std::ofstream(dir.path() / sceneOf[s]) << scenes[s].dump();

    Engine engine;
    const std::vector<ContentError> errors =
        InstallContent(engine, dir.path().string(), registry).CheckAll();
    for (size_t i = 0; i < cases.size(); ++i) {
        const HugeCase& c = cases[i];
        const std::string file = (dir.path() / ("scenes/" + c.type + ".json")).string();
        const std::string field = "components[0]." + c.type + "." + c.field;
        bool refused = false;
        for (const ContentError& e : errors) {
            refused = refused || (e.file == file && e.objectPath == ObjectName(i) &&
                                  e.field.starts_with(field) &&
                                  e.message.find("is outside [-") != std::string::npos);
        }
        EXPECT_TRUE(refused) << c.type << "." << c.field << " took " << c.value.dump();
    }
}

// The limit of each measure is where refusal starts, for an object's transform as for a field.
TEST(NumberLimits, TheLimitIsAcceptedAndJustBeyondIsRefused) {
    struct Case {
        const char* object;  // members of an object named A
        const char* field;   // "" when the value is accepted
        const char* message;
    };
    const Case cases[] = {
        {R"("position": [100000, -100000, 0])", "", ""},
        {R"("position": [0, 1e38, 0])", "position",
         "1e+38 is outside [-100000, 100000], the limit for a position (m)"},
        {R"("position": [0, 0, -100001])", "position", "is outside [-100000, 100000]"},
        {R"("scale": [10000, 1, -10000])", "", ""},
        {R"("scale": [1, 1e30, 1])", "scale",
         "1e+30 is outside [-10000, 10000], the limit for a size"},
        {R"("rotation": [3600, -3600, 0])", "", ""},
        {R"("rotation": [0, 1e30, 0])", "rotation",
         "is outside [-3600, 3600], the limit for an angle (degrees)"},
        {R"("components": [{"type": "Rigidbody", "mass": 1000000}])", "", ""},
        {R"("components": [{"type": "Rigidbody", "mass": 2e6}])", "components[0].Rigidbody.mass",
         "2000000 is outside [-1000000, 1000000], the limit for a number"},
        {R"("components": [{"type": "ConstantForce", "force": [0, -100000, 0]}])", "", ""},
        {R"("components": [{"type": "ConstantForce", "force": [0, -1e5, 1e6]}])",
         "components[0].ConstantForce.force",
         "1000000 is outside [-100000, 100000], the limit for a force"},
        {R"("components": [{"type": "TweenAnimation", "duration": 3600}])", "", ""},
        {R"("components": [{"type": "TweenAnimation", "duration": 3601}])",
         "components[0].TweenAnimation.duration",
         "outside [-3600, 3600], the limit for a duration (s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        TempDir dir;
        fs::create_directories(dir.path() / "scenes");
        std::ofstream(dir.path() / "build.json") << R"({"scenes": ["scenes/main.json"]})";
        std::ofstream(dir.path() / "scenes/main.json")
            << R"({"objects": [{"name": "A", )" << c.object << "}]}";
        Engine engine;
        const std::vector<ContentError> errors =
            InstallContent(engine, dir.path().string()).CheckAll();
        if (std::string_view(c.field).empty()) {
            EXPECT_TRUE(errors.empty()) << errors.front().ToString();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "accepted" : errors[0].ToString());
        EXPECT_EQ(errors[0].objectPath, "A");
        EXPECT_EQ(errors[0].field, c.field);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].ToString();
    }
}
