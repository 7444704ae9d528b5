// Level 1 played by hand, headless: `tracklayer sim --input` feeds the route of
// routes/level1-win.txt (joystick drags only) from the tap to start to the finish, and the trace
// and the saved progress are read back as a player would live them. The same route fed to an
// in-process game shows the success panel at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FileLines.h"
#include "RunCommand.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "levels/SaveManager.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"

namespace {

const std::filesystem::path kRoute =
    std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "tests/app/routes/level1-win.txt";
// The route ends at 72 s; the finish comes at about 69 s, the success panel a second later.
constexpr int kFrames = 4500;

// Trace lines of `event` with exactly `payload` (the JSON array as written).
int Count(const std::vector<std::string>& trace, const std::string& event,
          const std::string& payload) {
    const std::string needle = "\"event\":\"" + event + "\",\"payload\":" + payload + "}";
    int n = 0;
    for (const std::string& line : trace)
        n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
}

int FirstIndex(const std::vector<std::string>& trace, const std::string& event) {
    const std::string needle = "\"event\":\"" + event + "\"";
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].find(needle) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

TEST(Level1Play, TheBlueMinerWinsTheLevelThroughTheJoystickAlone) {
    TempDir dir;
    const auto trace = dir.path() / "trace.jsonl";
    const std::string data = (dir.path() / "data").string();
    const CommandResult r =
        RunTracklayer("sim --level 1 --frames " + std::to_string(kFrames) + " --input " +
                      kRoute.string() + " --trace " + trace.string() + " --data-dir " + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const std::vector<std::string> lines = FileLines(trace);
    EXPECT_EQ(Count(lines, "PhaseReached", "[2,\"Blue\"]"), 1);
    EXPECT_EQ(Count(lines, "PhaseReached", "[3,\"Blue\"]"), 1);
    EXPECT_EQ(Count(lines, "BlueTeamTransitioned", "[2]"), 1);
    EXPECT_EQ(Count(lines, "BlueTeamTransitioned", "[3]"), 1);
    EXPECT_EQ(Count(lines, "SetCameraDegrees", "[0]"), 2);
    // The stack went into the cart, the crew boarded, the transition ran under water.
    EXPECT_GE(Count(lines, "CartEntered", "[\"Blue\"]"), 3);
    EXPECT_EQ(Count(lines, "UnderwaterEntered", "[]"), 1);
    EXPECT_EQ(Count(lines, "UnderwaterExited", "[]"), 1);
    // One win, Blue's, after both phase changes, and nothing fails the level.
    EXPECT_EQ(Count(lines, "GameFinishedATeamWon", "[\"Blue\"]"), 1);
    EXPECT_LT(FirstIndex(lines, "PhaseReached"), FirstIndex(lines, "GameFinishedATeamWon"));
    EXPECT_EQ(FirstIndex(lines, "LevelFailed"), -1);

    // Level 1 is outside the level order: the win leaves the saved progress as it was.
    const CommandResult saved = RunTracklayer("save show --data-dir " + data);
    EXPECT_NE(saved.output.find("<levelCounter>1</levelCounter>"), std::string::npos)
        << saved.output;
}

SceneObject* Find(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

TEST(Level1Play, TheSameRouteEndsOnTheSuccessPanel) {
    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    std::stringstream route;
    route << std::ifstream(kRoute).rdbuf();
    InstallScriptedGame(engine, registry, data.path(), route.str());
    ASSERT_FALSE(HasFailure());
    // As `--level 1` does: start-up runs, then Level 1 opens (it is not in the race order).
    struct StartAt {
        StartAt() { FirstScene::startScene = 1; }
        ~StartAt() { FirstScene::startScene.reset(); }
    } startAt;
    engine.LoadScene(0);

    constexpr const char* kSuccess = "LevelSkeleton/Canvas/SafeArea/LevelCompleted";
    int shownAt = -1;
    for (int f = 1; f <= kFrames && shownAt < 0; ++f) {
        engine.RunFrames(1);
        const SceneObject* panel = Find(kSuccess);
        if (panel != nullptr && panel->activeInHierarchy())
            shownAt = f;
    }
    ASSERT_GT(shownAt, 0) << "the success panel never showed";
    EXPECT_EQ(GameManager::Instance->State(), GameState::GameFinished);
    // Outside the level order, the win is not counted.
    EXPECT_EQ(SaveManager::Instance->GetLevelCounter(), 1);
    // Everyone went to the podium: the miner stands at the first place.
    const SceneObject* place1 = Find("LevelSkeleton/FinalStandings/Place1");
    ASSERT_NE(place1, nullptr);
    bool minerOnPodium = false;
    for (SceneObject* o : AllSceneObjects()) {
        if (o->name() == "BlueMiner")
            minerOnPodium = (o->position() - place1->position()).magnitude() < 0.01f;
    }
    EXPECT_TRUE(minerOnPodium);
}

}  // namespace
