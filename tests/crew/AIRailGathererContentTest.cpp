// A computer character as a level writes it: one that could never find a rail, never walk or
// never reach a cart (it stands in no team's yard) is refused when the level is read, naming the
// field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/content/ContentLibrary.h"

namespace {

namespace fs = std::filesystem;

// The errors about the computer character of a one-scene content folder.
std::vector<std::string> Check(const std::string& objects) {
    TempDir dir;
    fs::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "build.json")
        << R"({"scenes": ["scenes/main.json"], "layers": {"RailRed": 9}, "tags": ["Cart"]})";
    std::ofstream(dir.path() / "scenes/main.json") << R"({"objects": )" + objects + "}";
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    Engine engine;
    ContentLibrary& library = InstallContent(engine, dir.path().string(), registry);
    std::vector<std::string> errors;
    for (const ContentError& e : library.CheckAll()) {
        // The stand-in cart's own rules are not what is tested here.
        const std::string text = e.ToString();
        if (text.find("RedMiner") != std::string::npos)
            errors.push_back(text.substr(text.find("main.json: ") + 11));
    }
    return errors;
}

TEST(AIRailGathererContent, ACharacterThatCouldNeverGatherWalkOrUnloadIsRefused) {
    const std::string miner = R"({"name": "RedMiner", "components": [
        %CONTROLLER%
        {"type": "AIRailGatherer", "teamColor": "Red", "railsParent": "%YARD%RedMiner/Stack" %MASK%}],
        "children": [{"name": "Stack"}]})";
    const std::string cart = R"({"name": "RedCart", "tag": "Cart", "components": [
        {"type": "Cart", "teamColor": "Red"}]})";
    struct Case {
        const char* name;
        bool controller;
        bool mask;
        bool inYard;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"sound", true, true, true, {}},
        {"blind",
         true,
         false,
         true,
         {"RedYard/RedMiner: AIRailGatherer.railMask: sees no layer: the character would never "
          "find a rail"}},
        {"legless",
         false,
         true,
         true,
         {"RedYard/RedMiner: AIRailGatherer: a computer character needs a CharacterController on "
          "its object to walk"}},
        {"in no team's yard",
         true,
         true,
         false,
         {"RedMiner: AIRailGatherer: a computer character must belong to a Team (below it, or "
          "one of its members): without its cart it could never unload nor get in"}},
    };
    for (const Case& c : cases) {
        std::string m = miner;
        m.replace(m.find("%CONTROLLER%"), 12,
                  c.controller ? R"({"type": "CharacterController"},)" : "");
        m.replace(m.find("%MASK%"), 6, c.mask ? R"(, "railMask": ["Default", "RailRed"])" : "");
        m.replace(m.find("%YARD%"), 6, c.inYard ? "RedYard/" : "");
        const std::string objects =
            c.inYard ? R"([{"name": "RedYard", "components": [{"type": "Team"}], "children": [)" +
                           m + "," + cart + "]}]"
                     : "[" + m + "]";
        EXPECT_EQ(Check(objects), c.errors) << c.name;
    }
}

}  // namespace
