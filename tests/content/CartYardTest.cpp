// The Blue yard of the shipped content played through input scripts, as
// `tracklayer sim --scene CartYard --input FILE` plays them: a drag walks the miner to the edge
// of the ground and off it, the game stops, the level fails a second later and the fail panel
// shows; the developer key fills the cart and boards the crew.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunCommand.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "crew/RailGatherer.h"
#include "events/EventTrace.h"
#include "game/GameComponentTypes.h"
#include "game/GameManager.h"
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

// Tap to start, then a finger holds the joystick to the left (the yard's edge is 3.5 m away).
const char* kWalkOffScript =
    "0.5s tap 0.5 0.5\n"
    "1s press 0.5 0.3\n"
    "1.1s move 0.35 0.3\n"
    "1.2s move 0.2 0.3\n"
    "3s release\n";

SceneObject* Find(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

// Every event raised, with its frame.
class Trace : public vexoEventSystem::EventTraceSink {
public:
    explicit Trace(Engine& engine) : _engine(engine) { vexoEventSystem::EventTrace::SetSink(this); }
    ~Trace() override { vexoEventSystem::EventTrace::SetSink(nullptr); }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    void Raised(std::string_view name, const vexoEventSystem::TraceValue*, int) override {
        events.emplace_back(_engine.frameCount(), std::string(name));
    }
    int FirstFrame(std::string_view name) const {
        for (const auto& [frame, event] : events) {
            if (event == name)
                return frame;
        }
        return -1;
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& e : events)
            n += e.second == name ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int, std::string>> events;

private:
    Engine& _engine;
};

class CartYard : public ::testing::Test {
protected:
    // Starts the game as `tracklayer sim --scene CartYard --input` does, with `script`.
    void Start(const std::string& script) {
        engine = std::make_unique<Engine>();
        platform.emplace(InstallScriptedGame(*engine, registry, data.path(), script, kFrame));
        ASSERT_FALSE(HasFailure());
        const int yard = engine->BuildIndexOf("CartYard");
        ASSERT_GE(yard, 0) << "no scene named CartYard in the build list";
        trace.emplace(*engine);
        FirstScene::startScene = yard;
        engine->LoadScene(0);
        engine->RunFrames(1, kFrame);
        FirstScene::startScene.reset();
        engine->RunFrames(1, kFrame);
        ASSERT_EQ(SceneManager::activeSceneName(), "CartYard");
    }
    void Seconds(double seconds) {
        engine->RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame);
    }
    ~CartYard() override {
        trace.reset();
        engine.reset();
    }

    TempDir data;
    std::unique_ptr<Engine> engine;
    ComponentRegistry registry;
    std::optional<HeadlessPlatform> platform;
    std::optional<Trace> trace;
};

TEST_F(CartYard, DraggingTheMinerOffTheEdgeFailsTheLevelAndShowsTheFailPanel) {
    Start(kWalkOffScript);
    SceneObject* miner = Find("BlueMiner");
    SceneObject* failPanel = Find("LevelSkeleton/Canvas/SafeArea/FailedLevel");
    ASSERT_NE(miner, nullptr);
    ASSERT_NE(failPanel, nullptr);
    const Vec3 start = miner->position();
    Seconds(1.1);  // the drag has begun
    EXPECT_LT(miner->position().x, start.x - 0.1f) << "the drag to the left walks the miner left";
    EXPECT_EQ(trace->Count("StopGame"), 0);
    Seconds(1.0);
    // Over the edge at x = -6: the game stopped, the walking is off, the fall has begun.
    ASSERT_EQ(trace->Count("StopGame"), 1);
    EXPECT_LT(miner->position().x, -6.0f);
    EXPECT_FALSE(miner->GetComponent<PlayerMovementControllerOmniDirectional>()->enabled());
    EXPECT_EQ(trace->Count("LevelFailed"), 0);
    Seconds(1.5f + GameManager::Instance->failUIDelay);
    ASSERT_EQ(trace->Count("LevelFailed"), 1);
    EXPECT_EQ(trace->FirstFrame("LevelFailed") - trace->FirstFrame("StopGame"), 60);
    EXPECT_TRUE(failPanel->activeInHierarchy());
    EXPECT_LT(miner->position().y, -1.0f);
    EXPECT_EQ(trace->Count("StopGame"), 1);
}

TEST_F(CartYard, TheDeveloperKeyFillsTheCartAndBoardsTheCrew) {
    Start("0.5s tap 0.5 0.5\n1s key C\n");
    Cart* cart = Find("BlueCart")->GetComponent<Cart>();
    auto* crew = Find("BlueCart")->GetComponent<CartAttachedPeopleController>();
    ASSERT_NE(cart, nullptr);
    EXPECT_TRUE(Find("BlueCart/EmptyText")->activeSelf());
    Seconds(1.0);
    EXPECT_EQ(cart->railCount() + cart->railsInTheAirCount(), 20);
    Seconds(0.6);  // landed, and the crew is jumping in
    EXPECT_EQ(cart->railCount(), 20);
    EXPECT_FALSE(Find("BlueCart/EmptyText")->activeSelf());
    EXPECT_EQ(trace->Count("CartEntered"), 1);
    Seconds(1.0);
    // Both aboard, and the cart, standing close to the end of the laid track, lays from its pile.
    EXPECT_TRUE(crew->cartPeopleState ==
                    CartAttachedPeopleController::CartPeopleState::BothAttachedAndPushing ||
                crew->cartPeopleState ==
                    CartAttachedPeopleController::CartPeopleState::SettingRail);
    EXPECT_LT(cart->railCount(), 20);
    EXPECT_EQ(crew->GetMiner()->sceneObject().name(), "BlueMiner");
    EXPECT_EQ(crew->GetFootBoy()->sceneObject().name(), "BlueFootBoy");
    EXPECT_FALSE(Find("BlueCart/EntryPointLeft")->activeSelf());
}

TEST_F(CartYard, TheExitAreaStaysAtTheStartOfThePhase) {
    Start("0.5s tap 0.5 0.5\n");
    Seconds(1.0);
    const SplineCoupleHandler* track = Find("BlueTrack")->GetComponent<SplineCoupleHandler>();
    const auto* crew = Find("BlueCart")->GetComponent<CartAttachedPeopleController>();
    const SceneObject* area = Find("BlueCart/ExitArea");
    ASSERT_TRUE(area->activeSelf());
    const PathSample start = track->GetCurrentMinSampleOfSpline();
    const Vec3 expected = start.position + Vec3::up() * crew->exitAreaHeightOffset;
    EXPECT_NEAR((area->position() - expected).magnitude(), 0.0f, 1e-4f);
    EXPECT_GT(Vec3::Dot(area->forward(), start.forward), 0.999f);
    EXPECT_LT(start.position.z, Find("BlueCart")->position().z + 0.01f);
}

TEST_F(CartYard, APileOfTwentyRailsLaysTwentyPortionsThenTheCartRollsBackAndTheCrewLeaves) {
    // The key fills and boards; a finger then holds the joystick up, pushing, for six seconds.
    Start(
        "0.5s tap 0.5 0.5\n1s key C\n2s press 0.5 0.3\n2.1s move 0.5 0.4\n2.2s move 0.5 0.5\n"
        "8s release\n");
    SceneObject* cartObject = Find("BlueCart");
    const Cart* cart = cartObject->GetComponent<Cart>();
    const auto* crew = cartObject->GetComponent<CartAttachedPeopleController>();
    const SplineCoupleHandler* track = Find("BlueTrack")->GetComponent<SplineCoupleHandler>();
    const PathFollower* follower = cartObject->GetComponent<PathFollower>();
    const double laidAtStart = track->coloredMesh()->clipTo();
    const double ghostAtStart = track->ghostMesh()->clipFrom();
    const double portion = track->currentOneRailPortion();
    EXPECT_NEAR(portion, 1.0 / 40.0, 1e-9);
    Seconds(12.0);
    EXPECT_TRUE(cart->IsRailStackEmpty());
    EXPECT_EQ(trace->Count("CartEmpty"), 1);
    // A laying takes two rails off the pile (one flies onto the track, one goes back to its pool)
    // and grows the track by two portions: 20 rails, 20 portions; the ghost shrank alike.
    EXPECT_NEAR(track->coloredMesh()->clipTo() - laidAtStart, 20 * portion, 1e-6);
    EXPECT_NEAR(track->ghostMesh()->clipFrom() - ghostAtStart, 20 * portion, 1e-6);
    // The cart rolled back below 0.11 and the crew left.
    EXPECT_LT(follower->percent(), 0.11);
    ASSERT_EQ(trace->Count("CartExited"), 1);
    EXPECT_GT(trace->FirstFrame("CartExited"), trace->FirstFrame("CartEmpty"));
    EXPECT_EQ(crew->cartPeopleState, CartAttachedPeopleController::CartPeopleState::NoneAttached);
    EXPECT_EQ(crew->GetMiner(), nullptr);
    EXPECT_TRUE(Find("BlueCart/EntryPointLeft")->activeSelf());
    EXPECT_TRUE(Find("BlueCart/EmptyText")->activeSelf());
    EXPECT_EQ(Find("BlueMiner")->parent(), nullptr);
    EXPECT_EQ(trace->Count("StopGame"), 0);
}

// The same walk through the command line: the trace file shows the stop and, a second later,
// the failure.
TEST(CartYardSim, TheTraceOfAWalkOffTheEdgeIsStopGameThenLevelFailedASecondLater) {
    TempDir dir;
    const auto script = dir.path() / "walk.txt";
    const auto traceFile = dir.path() / "trace.jsonl";
    std::ofstream(script) << kWalkOffScript;
    const CommandResult r =
        RunTracklayer("sim --scene CartYard --frames 300 --input " + script.string() + " --trace " +
                      traceFile.string() + " --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(traceFile);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << r.output;
    EXPECT_EQ(lines[0]["event"], "StopGame");
    EXPECT_EQ(lines[1]["event"], "LevelFailed");
    EXPECT_EQ(lines[1]["frame"].get<int>() - lines[0]["frame"].get<int>(), 60);
    EXPECT_NEAR(lines[1]["time"].get<double>() - lines[0]["time"].get<double>(), 1.0, 1e-6);
}

}  // namespace
