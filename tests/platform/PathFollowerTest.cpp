#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/PathFollower.h"
#include "platform/SplinePath.h"

namespace {

// A 12-unit straight path along X and a cart following it, built as a loaded scene.
class PathFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetBuildList({{"Track", [this] {
                                  SceneObject& track = SceneObject::Create("Track");
                                  path = &track.AddComponent<SplinePath>();
                                  path->SetPoints({{0, 0, 0}, {10, 0, 0}, {12, 0, 0}});
                                  SceneObject& cart = SceneObject::Create("Cart");
                                  follower = &cart.AddComponent<PathFollower>();
                                  follower->spline = path;
                                  follower->followSpeed = 6.0f;
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }

    // Records the names of the path triggers as they fire.
    void AddTriggers(std::initializer_list<std::pair<const char*, double>> triggers,
                     PathTriggerDirection direction = PathTriggerDirection::Both) {
        for (const auto& [name, percent] : triggers) {
            path->AddTrigger(
                name, percent, [this, n = std::string(name)](PathFollower&) { fired.push_back(n); },
                direction);
        }
    }

    Engine engine;
    SplinePath* path = nullptr;
    PathFollower* follower = nullptr;
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(PathFollowerTest, FollowsAtItsSpeedInUnitsPerSecond) {
    follower->follow = true;
    engine.RunFrames(60);  // one second at 6 units per second on a 12-unit path
    EXPECT_NEAR(follower->percent(), 0.5, 1e-4);
    const Vec3 p = follower->sceneObject().position();
    EXPECT_NEAR(p.x, 6.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    // Facing along the path.
    EXPECT_NEAR(Vec3::Dot(follower->sceneObject().forward(), Vec3::right()), 1.0f, 1e-4f);

    follower->followSpeed = -3.0f;
    engine.RunFrames(60);
    EXPECT_NEAR(follower->percent(), 0.25, 1e-4);

    // Switched off, it stays put.
    follower->follow = false;
    engine.RunFrames(30);
    EXPECT_NEAR(follower->percent(), 0.25, 1e-4);
}

TEST_F(PathFollowerTest, EndBehaviours) {
    struct Case {
        PathWrapMode mode;
        double start;
        float speed;
        int frames;
        double expectedPercent;
        int ends;
        int beginnings;
    };
    // 6 units per second over 12 units: half the path per second.
    const Case cases[] = {
        {PathWrapMode::Clamp, 0.5, 6.0f, 120, 1.0, 1, 0},   // stops, reported once
        {PathWrapMode::Clamp, 0.5, -6.0f, 120, 0.0, 0, 1},  // the same at the start
        {PathWrapMode::Loop, 0.5, 6.0f, 90, 0.25, 1, 0},    // 1.5 s: past the end and round
        {PathWrapMode::Loop, 0.5, -6.0f, 90, 0.75, 0, 1},
        {PathWrapMode::PingPong, 0.5, 6.0f, 90, 0.75, 1, 0},   // turned round at the end
        {PathWrapMode::PingPong, 0.5, 6.0f, 210, 0.25, 1, 1},  // and again at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.mode) << " speed " << c.speed << " frames " << c.frames);
        PathFollower& f = SceneObject::Create("Cart").AddComponent<PathFollower>();
        f.spline = path;
        int ends = 0;
        int beginnings = 0;
        f.onEndReached = [&](PathFollower&) { ++ends; };
        f.onBeginningReached = [&](PathFollower&) { ++beginnings; };
        f.wrapMode = c.mode;
        f.followSpeed = c.speed;
        f.SetPercent(c.start);
        f.follow = true;
        engine.RunFrames(c.frames);
        f.follow = false;
        EXPECT_NEAR(f.percent(), c.expectedPercent, 1e-3);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(beginnings, c.beginnings);
    }
}

TEST_F(PathFollowerTest, ClampedFollowerStandsAtTheEnd) {
    follower->SetPercent(0.9);
    follower->follow = true;
    engine.RunFrames(60);
    EXPECT_EQ(follower->percent(), 1.0);
    EXPECT_TRUE(follower->endReached());
    EXPECT_NEAR(follower->sceneObject().position().x, 12.0f, 1e-3f);
    EXPECT_TRUE(follower->follow) << "following stays on at a clamped end";
}

TEST_F(PathFollowerTest, MovingFiresTriggersInOrderButPlacingDoesNot) {
    AddTriggers({{"c", 0.75}, {"a", 0.25}, {"b", 0.5}});
    follower->SetPercent(0.9);  // jumps over all three
    follower->SetPercent(0.1);
    EXPECT_TRUE(fired.empty());

    follower->Move(9.0f);  // 0.1 -> 0.85
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    fired.clear();
    follower->Move(-6.0f);  // 0.85 -> 0.35, backwards
    EXPECT_EQ(fired, (std::vector<std::string>{"c", "b"}));
    fired.clear();

    // Following fires them too, once each, frame by frame.
    follower->SetPercent(0.0);
    follower->follow = true;
    engine.RunFrames(120);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PathFollowerTest, TriggerDirectionAndEnabledFlag) {
    AddTriggers({{"forward", 0.5}}, PathTriggerDirection::Forward);
    AddTriggers({{"backward", 0.5}}, PathTriggerDirection::Backward);
    AddTriggers({{"off", 0.5}});
    path->triggers().back().enabled = false;
    follower->SetPercent(0.4);
    follower->Move(2.4f);
    EXPECT_EQ(fired, (std::vector<std::string>{"forward"}));
    fired.clear();
    follower->Move(-2.4f);
    EXPECT_EQ(fired, (std::vector<std::string>{"backward"}));
}

TEST_F(PathFollowerTest, OffsetsAndPathChanges) {
    follower->motionOffset = {0, 1, 0};      // one unit above the track
    follower->rotationOffset = {0, 180, 0};  // riding backwards
    follower->SetPercent(0.5);
    SceneObject& cart = follower->sceneObject();
    EXPECT_NEAR(cart.position().x, 6.0f, 1e-3f);
    EXPECT_NEAR(cart.position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Dot(cart.forward(), Vec3::left()), 1.0f, 1e-4f);
    EXPECT_EQ(follower->result().percent, 0.5);

    // Another path: the percent stays, the pose moves there at once.
    SceneObject& other = SceneObject::Create("Transition");
    SplinePath& transition = other.AddComponent<SplinePath>();
    transition.SetPoints({{0, 0, 100}, {0, 0, 120}});
    follower->SetSpline(&transition);
    EXPECT_EQ(follower->percent(), 0.5);
    EXPECT_NEAR(cart.position().z, 110.0f, 1e-3f);

    // A destroyed path leaves the follower standing, not crashing.
    Destroy(&other);
    follower->follow = true;
    engine.RunFrames(3);
    EXPECT_EQ(follower->spline.get(), nullptr);
    EXPECT_EQ(follower->percent(), 0.5);
}

TEST_F(PathFollowerTest, StartPercentPlacesANewFollower) {
    // Designer values are set before the component is created, as content does.
    SceneObject& second = SceneObject::Create("Second");
    second.SetActive(false);
    PathFollower& added = second.AddComponent<PathFollower>();
    added.spline = path;
    added.startPercent = 0.25;
    second.SetActive(true);
    engine.RunFrames(1);
    EXPECT_EQ(added.percent(), 0.25);
    EXPECT_NEAR(second.position().x, 3.0f, 1e-3f);
}
