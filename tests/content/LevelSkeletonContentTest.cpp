// A level made from the skeleton is checked when it is read: a reference the flow relies on that
// is missing or wrong is an error naming the level's file, the object and the field, and the
// game refuses the content instead of failing later in play.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

// The shipped content plus one level whose skeleton has `overrides` applied.
std::vector<std::string> CheckLevelWith(const std::string& overrides) {
    TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(fs::path(TRACKLAYER_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    // The shipped build list with the broken level in place of the others.
    nlohmann::ordered_json build;
    std::ifstream(content / "build.json") >> build;
    build["scenes"] = {"scenes/start.json", "scenes/broken.json"};
    std::ofstream(content / "build.json") << build.dump();
    std::ofstream(content / "scenes/broken.json")
        << R"({"objects": [{"prefab": "prefabs/level/skeleton.json", "name": "LevelSkeleton",
              "overrides": )" +
               overrides + "}]}";
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    Engine engine;
    ContentLibrary& library = InstallContent(engine, content.string(), registry);
    std::vector<std::string> errors;
    for (const ContentError& e : library.CheckAll())
        errors.push_back(e.ToString());
    return errors;
}

TEST(LevelSkeletonContent, TheShippedSkeletonIsSound) {
    EXPECT_EQ(CheckLevelWith("{}"), std::vector<std::string>{});
}

TEST(LevelSkeletonContent, AMissingOrWrongReferenceNamesFileObjectAndField) {
    struct Case {
        const char* overrides;
        const char* error;
    };
    const Case cases[] = {
        {R"({"Canvas/SafeArea/GamePanel": {"components": {"GamePanel": {"levelText": null}}}})",
         "scenes/broken.json: LevelSkeleton/Canvas/SafeArea/GamePanel: GamePanel.levelText: must "
         "name"},
        {R"({"Managers": {"components": {"UIManager": {"gamePanel": "LevelSkeleton/Canvas/SafeArea/TapToStart"}}}})",
         "LevelSkeleton/Managers: UIManager.gamePanel: names a panel of type TapToStart, not Game"},
        {R"({"FinalStandings": {"components": {"FinalStandings": {"standingLocations": ["LevelSkeleton/FinalStandings/Place1"]}}}})",
         "LevelSkeleton/FinalStandings: FinalStandings.standingLocations: needs three places"},
        {R"({"Sound": {"components": {"SoundEffectPlayer": {"railSetSound": "Boing"}}}})",
         "LevelSkeleton/Sound: SoundEffectPlayer.railSetSound: \"Boing\" is not one of the game's "
         "sounds"},
        {R"({"Canvas/SafeArea/FailedLevel": {"components": {"EndGameFailPanel": {"restartButton": null}}}})",
         "LevelSkeleton/Canvas/SafeArea/FailedLevel: EndGameFailPanel.restartButton: must name"},
        {R"({"Canvas/SafeArea/FailedLevel": {"components": {"SendMessageOnEnable": {"message": "Explode"}}}})",
         "SendMessageOnEnable.message: \"Explode\" is no operation"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = CheckLevelWith(c.overrides);
        bool found = false;
        for (const std::string& e : errors)
            found = found || e.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << c.overrides << "\nexpected: " << c.error << "\ngot:\n"
                           << ::testing::PrintToString(errors);
    }
}

}  // namespace
