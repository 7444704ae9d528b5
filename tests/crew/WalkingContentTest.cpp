// The player's walking as content places it: a walker without the camera-aligned follower the
// joystick turns by, or on a body without its character controller, is refused at load with
// the file, the object and the field named.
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

namespace {

namespace fs = std::filesystem;

// Every error of a content folder holding the shipped prefabs and one scene of `objects`.
std::vector<std::string> CheckScene(const std::string& objects) {
    TempDir dir;
    fs::copy(fs::path(TRACKLAYER_SOURCE_DIR) / "content", dir.path(), fs::copy_options::recursive);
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

TEST(WalkingContent, AWalkerNeedsItsFollowerAndACharacterBody) {
    struct Case {
        const char* name;
        const char* objects;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"the shipped miner with a follower",
         R"({"name": "Follower"},
            {"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "PlayerMovementControllerOmniDirectional", "playerFollower": "Follower"}]})",
         {}},
        {"no follower",
         R"({"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "PlayerMovementControllerOmniDirectional"}]})",
         {"main.json: Miner: PlayerMovementControllerOmniDirectional.playerFollower: the joystick "
          "needs the camera-aligned object that turns it onto the ground"}},
        {"a bare object",
         R"({"name": "Follower"},
            {"name": "Walker", "components": [
                {"type": "PlayerMovementControllerOmniDirectional", "playerFollower": "Follower"}]})",
         {"main.json: Walker: PlayerMovementControllerOmniDirectional: the player's character "
          "needs a CharacterController on its object",
          "main.json: Walker: PlayerMovementControllerOmniDirectional: the player's character "
          "needs a Rigidbody to tip over the edge",
          "main.json: Walker: PlayerMovementControllerOmniDirectional: the player's character "
          "needs an AnimationsHandler"}},
        {"a ground probe of no size",
         R"({"name": "Follower"},
            {"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "PlayerMovementControllerOmniDirectional", "playerFollower": "Follower",
                 "sphereCastRadius": 0}]})",
         {"main.json: Miner: addComponents[0].PlayerMovementControllerOmniDirectional."
          "sphereCastRadius: 0 must be above 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckScene(c.objects), c.errors);
    }
}

}  // namespace
