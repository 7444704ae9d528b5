// The movers as content writes them: a mover without the parts it drives, or with settings that
// cannot work, is an error naming the file, the object and the field when the scene is read.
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

// Every error of a one-scene content folder holding `objects` (a JSON list).
std::vector<std::string> Check(const std::string& objects) {
    TempDir dir;
    fs::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "build.json") << R"({"scenes": ["scenes/main.json"]})";
    std::ofstream(dir.path() / "scenes/main.json") << R"({"objects": )" + objects + "}";
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    Engine engine;
    ContentLibrary& library = InstallContent(engine, dir.path().string(), registry);
    std::vector<std::string> errors;
    for (const ContentError& e : library.CheckAll())
        errors.push_back(e.ToString());
    return errors;
}

TEST(MoverContent, TheShippedContentWithThePlaygroundIsSound) {
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    Engine engine;
    ContentLibrary& library =
        InstallContent(engine, (fs::path(TRACKLAYER_SOURCE_DIR) / "content").string(), registry);
    std::vector<std::string> errors;
    for (const ContentError& e : library.CheckAll())
        errors.push_back(e.ToString());
    EXPECT_EQ(errors, std::vector<std::string>{});
}

TEST(MoverContent, AMoverMissingItsPartsOrWithImpossibleSettingsIsRefused) {
    struct Case {
        const char* objects;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {R"([{"name": "Lonely", "components": [{"type": "CharacterMovementController_DirectFollow"}]}])",
         {"main.json: Lonely: CharacterMovementController_DirectFollow: needs a "
          "finger-input manager (an AInputManager) on the same object",
          "main.json: Lonely: CharacterMovementController_DirectFollow: needs a Rigidbody "
          "on the same object"}},
        {R"([{"name": "Runner", "components": [{"type": "ClassicInputProvider"},
               {"type": "SmoothFollowInputManager"}, {"type": "Rigidbody"},
               {"type": "CharacterMovementController_SmoothFollow"}]}])",
         {}},
        {R"([{"name": "Steerer", "components": [{"type": "ClassicInputProvider"},
               {"type": "DirectFollowInputManager"},
               {"type": "PlayerMovementController", "pathMinX": 4, "pathMaxX": 3}]}])",
         {"main.json: Steerer: PlayerMovementController.pathMinX: 4 lies beyond pathMaxX "
          "3"}},
        {R"([{"name": "Steerer", "components": [{"type": "PlayerMovementController"}]}])",
         {"main.json: Steerer: PlayerMovementController: needs a finger-input manager (an "
          "AInputManager) on the same object"}},
        {R"([{"name": "Follower", "components": [{"type": "InstantFollowPos", "follow": true}]}])",
         {"main.json: Follower: components[0].InstantFollowPos.target: required field"}},
        {R"([{"name": "Stick", "components": [{"type": "ContinuousDynamicJoystickInputManager",
               "joystickMaxDistance": 0}]}])",
         {"main.json: Stick: components[0].ContinuousDynamicJoystickInputManager."
          "joystickMaxDistance: 0 must be above 0"}},
        {R"([{"name": "Loop", "components": [{"type": "ReturnToStart", "distance": -1}]}])",
         {"main.json: Loop: components[0].ReturnToStart.distance: -1 must be above 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::vector<std::string> errors = Check(c.objects);
        ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }
}

}  // namespace
