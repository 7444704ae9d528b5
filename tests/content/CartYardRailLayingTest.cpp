// The whole cart cycle of the Blue yard played as a player would: the developer key C drops 20
// rails into the cart and boards the crew, a finger holds the joystick up and pushes the cart
// while its pile is laid onto the track; when the pile runs dry the cart rolls back to the start
// of the phase and the crew leaves. Once in the engine (to read the track and the cart), once
// through `tracklayer sim --input --trace`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EventLog.h"
#include "RunCommand.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/SplineCoupleHandler.h"
#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/InputScript.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Tap to start, key C, then once the crew is aboard a finger drags the joystick up and holds it
// there until well after the cart has rolled back.
const char* kPushScript =
    "0.5s tap 0.5 0.5\n"
    "1s key C\n"
    "3.5s press 0.5 0.3\n"
    "3.6s move 0.5 0.38\n"
    "3.7s move 0.5 0.45\n"
    "16s release\n";

SceneObject* Find(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

TEST(CartYardRailLaying, PushingUntilThePileRunsDryLaysItRollsBackAndSendsTheCrewOut) {
    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    InstallScriptedGame(engine, registry, data.path(), kPushScript, kFrame);
    ASSERT_FALSE(HasFailure());
    FirstScene::startScene = engine.BuildIndexOf("CartYard");
    ASSERT_GE(*FirstScene::startScene, 0) << "no CartYard in the build list";
    EventLog log(engine);
    engine.LoadScene(0);
    engine.RunFrames(2, kFrame);
    FirstScene::startScene.reset();
    ASSERT_EQ(SceneManager::activeSceneName(), "CartYard");

    const auto* track = Find("BlueTrack")->GetComponent<SplineCoupleHandler>();
    const PathFollower* follower = Find("BlueCart")->GetComponent<PathFollower>();
    const auto* crew = Find("BlueCart")->GetComponent<CartAttachedPeopleController>();
    const double laidAtStart = track->coloredMesh()->clipTo();
    const double ghostAtStart = track->ghostMesh()->clipFrom();
    double furthest = 0;
    double percentAtExit = -1;
    for (int frame = 0; frame < 18 * 60; ++frame) {
        engine.RunFrames(1, kFrame);
        furthest = std::max(furthest, follower->percent());
        ASSERT_LE(follower->percent(), track->coloredMesh()->clipTo() - 3.0 / 40.0 + 1e-6);
        if (percentAtExit < 0 && log.Count("CartExited") > 0)
            percentAtExit = follower->percent();
    }

    // 20 rails, laid two at a time: ten layings of two portions (1/40 of the phase each).
    EXPECT_NEAR(track->coloredMesh()->clipTo() - laidAtStart, 20.0 / 40.0, 1e-6);
    EXPECT_NEAR(track->ghostMesh()->clipFrom() - ghostAtStart, 20.0 / 40.0, 1e-6);
    EXPECT_TRUE(Find("BlueCart")->GetComponent<Cart>()->IsRailStackEmpty());
    // Pushed well along the growing track before the roll-back (from 0.05).
    EXPECT_GT(furthest, 0.5);

    EXPECT_EQ(log.Count("CartEntered"), 1);
    EXPECT_EQ(log.Count("CartEmpty", "Blue"), 1);
    EXPECT_EQ(log.Count("CartExited", "Blue,true"), 1);
    EXPECT_EQ(log.Count("CartExited"), 1);
    // The roll-back starts a second after the pile ran dry and ends below 0.11.
    EXPECT_GT(log.FirstFrame("CartExited") - log.FirstFrame("CartEmpty"), 60);
    EXPECT_GE(percentAtExit, 0.0);
    EXPECT_LT(percentAtExit, 0.11);
    EXPECT_EQ(crew->cartPeopleState, CartAttachedPeopleController::CartPeopleState::NoneAttached);
    EXPECT_EQ(crew->GetMiner(), nullptr);
    EXPECT_FALSE(Find("BlueCart")->GetComponent<CartMovement>()->isMinerAboard());
}

TEST(CartYardRailLayingSim, TheTraceShowsTheBoardingThePileRunningDryAndTheExitInOrder) {
    TempDir dir;
    const auto script = dir.path() / "push.txt";
    const auto traceFile = dir.path() / "trace.jsonl";
    std::ofstream(script) << kPushScript;
    const CommandResult r = RunTracklayer("sim --scene CartYard --frames 1100 --input " +
                                          script.string() + " --trace " + traceFile.string() +
                                          " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(traceFile);
    std::vector<std::string> cycle;
    int emptyFrame = -1;
    int exitFrame = -1;
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        const std::string name = e["event"];
        if (name != "CartEntered" && name != "CartEmpty" && name != "CartExited")
            continue;
        cycle.push_back(name + " " + e["payload"].dump());
        if (name == "CartEmpty")
            emptyFrame = e["frame"];
        if (name == "CartExited")
            exitFrame = e["frame"];
    }
    EXPECT_EQ(cycle, (std::vector<std::string>{"CartEntered [\"Blue\"]", "CartEmpty [\"Blue\"]",
                                               "CartExited [\"Blue\",true]"}));
    EXPECT_GT(exitFrame - emptyFrame, 60);
}

}  // namespace
