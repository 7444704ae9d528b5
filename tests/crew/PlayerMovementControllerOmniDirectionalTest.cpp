// The player's walking on the shipped miner: the joystick's up follows the camera follower
// after a camera turn, the stick's size does not matter, the run stops at once on release; no
// walking in the cart or once the game stopped; walking off the ground stops the game, lets the
// camera go and fails the level a second later.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ShippedContent.h"
#include "camera/ChangeCameraSettings.h"
#include "crew/AnimationsHandler.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "input/InputManager.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "platform/VirtualCamera.h"

namespace {

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;
using Walker = PlayerMovementControllerOmniDirectional;

constexpr int kGroundLayer = 6;
constexpr float kMoveSpeed = 4.0f;
constexpr float kEnterCartDuration = 0.5f;
constexpr float kFrame = 1.0f / 60.0f;

// Game times at which the level's end events were raised.
struct EndEvents {
    EndEvents() {
        EventManager::Get<StopGame>()->AddListener(Handler<>(this, &EndEvents::Stop));
        EventManager::Get<LevelFailed>()->AddListener(Handler<>(this, &EndEvents::Failed));
    }
    ~EndEvents() {
        EventManager::Get<StopGame>()->RemoveListener(Handler<>(this, &EndEvents::Stop));
        EventManager::Get<LevelFailed>()->RemoveListener(Handler<>(this, &EndEvents::Failed));
    }
    void Stop() { stops.push_back(Time::time()); }
    void Failed() { fails.push_back(Time::time()); }
    std::vector<float> stops;
    std::vector<float> fails;
};

class WalkingTest : public ShippedContent {
protected:
    // A 10 x 10 ground around the origin, the Blue miner at its centre, the race's camera rig
    // following it.
    void Place() {
        Stage([&] {
            SceneObject& tuning = SceneObject::Create("Tuning");
            GameDataManager& data = tuning.AddComponent<GameDataManager>();
            const nlohmann::ordered_json values = {{"enterCartDuration", kEnterCartDuration}};
            FieldContext quiet;
            FieldsOf<GameDataManager>().Read(&data, FieldNode(values), quiet);

            SceneObject& ground = SceneObject::Create("Ground");
            ground.SetLayer(kGroundLayer);
            ground.SetPosition({0, -0.5f, 0});
            ground.AddComponent<BoxCollider>().SetSize({10, 1, 10});

            follower = &SceneObject::Create("PlayerFollower");
            SceneObject& miner = Spawn("prefabs/crew/miner.json");
            miner.SetTag("Player");
            gatherer = &miner.AddComponent<RailGatherer>();
            gatherer->teamColor = TeamColor::Blue;
            gatherer->isMainPlayer = true;
            gatherer->railsParent = miner.Find("RailStack");
            walker = &miner.AddComponent<Walker>();
            walker->playerFollower = follower;
            walker->moveSpeed = kMoveSpeed;
            walker->castLayerMask = LayerMask::Of({kGroundLayer});

            SceneObject& rig = Spawn("prefabs/camera-rig.json");
            camera = rig.Find("DefaultCam")->GetComponent<VirtualCamera>();
            camera->follow = &miner;
            camera->lookAt = &miner;
        });
        ASSERT_NE(walker, nullptr);
    }
    SceneObject& Miner() const { return walker->sceneObject(); }
    std::string State() const {
        const AnimatorStateInfo info =
            Miner().GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0);
        return info.name ? *info.name : "";
    }
    // Holds the stick for `seconds`, one reading a frame as the input manager sends them.
    void Hold(Vec2 stick, float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            InputManager::OnJoystickMove.Raise(stick);
            engine.RunFrames(1, kFrame);
        }
    }

    SceneObject* follower = nullptr;
    RailGatherer* gatherer = nullptr;
    Walker* walker = nullptr;
    VirtualCamera* camera = nullptr;
    EndEvents ends;
};

TEST_F(WalkingTest, TheStickWalksRelativeToTheCameraFollowerAtFullSpeed) {
    struct Case {
        const char* name;
        float cameraDegrees;
        Vec2 stick;
        Vec3 direction;  // on the ground, in the world
    };
    const Case cases[] = {
        {"up, camera ahead", 0.0f, {0, 1}, {0, 0, 1}},
        {"up after a quarter turn", 90.0f, {0, 1}, {1, 0, 0}},
        {"a touch right after a quarter turn", 90.0f, {0.01f, 0}, {0, 0, -1}},
        {"down after a half turn", 180.0f, {0, -0.5f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place();
        EventManager::Get<SetCameraDegrees>()->Execute(c.cameraDegrees);
        Seconds(0.6f);  // the follower turns in 0.5 s
        const Vec3 start = Miner().position();
        Hold(c.stick, 0.5f);
        const Vec3 moved = Miner().position() - start;
        EXPECT_NEAR(moved.x, c.direction.x * kMoveSpeed * 0.5f, 0.15f);
        EXPECT_NEAR(moved.z, c.direction.z * kMoveSpeed * 0.5f, 0.15f);
        EXPECT_GT(Vec3::Dot(Miner().forward(), c.direction), 0.99f);
        EXPECT_EQ(State(), "Run");
    }
}

TEST_F(WalkingTest, ReleasingTheStickStopsAndIdlesAtOnce) {
    Place();
    Hold({0, 1}, 0.3f);
    EXPECT_TRUE(walker->isMoving());
    engine.RunFrames(1, kFrame);  // the first frame without a reading
    EXPECT_FALSE(walker->isMoving());
    const Vec3 stopped = Miner().position();
    Seconds(0.5f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_NEAR((Miner().position() - stopped).magnitude(), 0.0f, 1e-4f);
    // A zero reading while running idles too, and does not move.
    Hold({0, 1}, 0.2f);
    const Vec3 before = Miner().position();
    Hold({0, 0}, 0.2f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_NEAR((Miner().position() - before).magnitude(), 0.0f, 1e-4f);
}

TEST_F(WalkingTest, NoWalkingInTheCartOrOnceTheGameStopped) {
    Place();
    auto walks = [&] {
        const Vec3 start = Miner().position();
        Hold({1, 0}, 0.05f);
        return (Miner().position() - start).magnitude() > 0.05f;
    };
    EventManager::Get<CartEntered>()->Execute(TeamColor::Red);  // another team's cart
    EXPECT_TRUE(walks());
    EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    EXPECT_FALSE(walker->isMoving());
    EXPECT_FALSE(walks());
    // Back out: readings count again EnterCartDuration later, not before.
    EventManager::Get<CartExited>()->Execute(TeamColor::Blue, true);
    Seconds(kEnterCartDuration - 0.1f);
    EXPECT_FALSE(walks());
    Seconds(0.1f);
    EXPECT_TRUE(walks());
    // Another team's exit gives nothing back once the game stopped.
    EventManager::Get<StopGame>()->Execute();
    EventManager::Get<CartExited>()->Execute(TeamColor::Green, false);
    Seconds(kEnterCartDuration + 0.1f);
    EXPECT_FALSE(walks());
}

TEST_F(WalkingTest, WalkingOffTheEdgeStopsTheGameAndFailsTheLevelASecondLater) {
    Place();
    Hold({1, 0}, 1.0f);  // 4 m: still on the 10 m ground
    EXPECT_TRUE(ends.stops.empty());
    // On to the edge at x = 5 and over it.
    float off = -1.0f;
    for (int i = 0; i < 120 && ends.stops.empty(); ++i)
        Hold({1, 0}, kFrame);
    ASSERT_EQ(ends.stops.size(), 1u);
    off = ends.stops.front();
    EXPECT_GT(Miner().position().x, 5.0f);
    EXPECT_FALSE(walker->enabled());
    EXPECT_FALSE(Miner().GetComponent<Rigidbody>()->isKinematic());
    // Readings do nothing any more; the camera still follows until the level fails.
    const Vec3 falling = Miner().position();
    Hold({-1, 0}, 0.5f);
    EXPECT_LE(Miner().position().x, falling.x + 0.5f);
    EXPECT_TRUE(ends.fails.empty());
    EXPECT_EQ(camera->follow.get(), &Miner());
    Seconds(0.6f);
    ASSERT_EQ(ends.fails.size(), 1u);
    EXPECT_NEAR(ends.fails.front() - off, 1.0f, 2 * kFrame);
    EXPECT_EQ(camera->follow.get(), nullptr);
    EXPECT_EQ(State(), "FallDown");
    EXPECT_LT(Miner().position().y, falling.y);  // it tips over and falls
    EXPECT_EQ(ends.stops.size(), 1u);
}

TEST_F(WalkingTest, LeavingTheGroundAfterTheLevelEndedDoesNotFailItAgain) {
    Place();
    EventManager::Get<StopGame>()->Execute();  // a team won
    ASSERT_EQ(ends.stops.size(), 1u);
    Miner().SetPosition({20, 1.2f, 0});  // its podium spot stands off this ground
    Seconds(1.5f);
    EXPECT_EQ(ends.stops.size(), 1u);
    EXPECT_TRUE(ends.fails.empty());
    EXPECT_TRUE(walker->enabled());
}

}  // namespace
