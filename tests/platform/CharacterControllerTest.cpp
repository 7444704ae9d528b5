// The character controller: standing on ground, sliding along walls, steps, and its hit hook.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace {

// Walks at a fixed velocity every frame, as the game's movers do.
class Walker : public Component {
    TL_COMPONENT(Walker)
    Vec3 velocity;
    std::vector<ControllerHit> hits;

protected:
    void OnFrameStep() override { GetComponent<CharacterController>()->SimpleMove(velocity); }
    void OnControllerHit(const ControllerHit& hit) override { hits.push_back(hit); }
};

struct ControllerFixture : ::testing::Test {
    Walker* walker = nullptr;
    CharacterController* cc = nullptr;
    SceneObject* wall = nullptr;

    // Flat ground with its top at y = 0, a wall whose face is at x = 2, and a character (radius
    // 0.5, height 2, centred 1 above its feet) standing a little above the ground.
    std::function<void()> Build(Vec3 start = Vec3(0, 0.3f, 0)) {
        return [this, start] {
            MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
            wall = &MakeBox("Wall", Vec3(2.5f, 1, 0), Vec3(1, 4, 40));
            SceneObject& o = SceneObject::Create("Character");
            o.SetPosition(start);
            cc = &o.AddComponent<CharacterController>();
            cc->SetCenter(Vec3(0, 1, 0));
            walker = &o.AddComponent<Walker>();
        };
    }
    Vec3 feet() const { return cc->sceneObject().position(); }
};

TEST_F(ControllerFixture, FallsOntoTheGroundAndStandsThere) {
    PhysicsScene scene(Build(Vec3(0, 3, 0)));
    scene.Steps(3);
    EXPECT_FALSE(cc->isGrounded());
    scene.Steps(120);
    EXPECT_TRUE(cc->isGrounded());
    const float y = feet().y;
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, cc->skinWidth + 0.02f);
    scene.Steps(60);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet().y, y, 1e-4f);  // standing still, no creeping
}

TEST_F(ControllerFixture, WalkingStaysGroundedAndAtSpeed) {
    PhysicsScene scene(Build());
    scene.Steps(30);
    walker->velocity = Vec3(0, 0, 3);
    const float z0 = feet().z;
    scene.Steps(50);  // one second
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet().z - z0, 3.0f, 0.1f);
    EXPECT_NEAR(cc->velocity().z, 3.0f, 0.05f);
}

TEST_F(ControllerFixture, SlidesAlongAWall) {
    PhysicsScene scene(Build());
    scene.Steps(30);
    walker->velocity = Vec3(3, 0, 3);
    scene.Steps(100);
    EXPECT_LE(feet().x, 2.0f - cc->radius());  // held off by the wall
    EXPECT_GE(feet().x, 2.0f - cc->radius() - cc->skinWidth - 0.02f);
    EXPECT_GT(feet().z, 5.0f);  // and kept going along it
    EXPECT_TRUE(cc->collisionFlags() & CollidedSides);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerFixture, HitHookNamesTheWallAndTheMove) {
    PhysicsScene scene(Build());
    scene.Steps(30);
    walker->hits.clear();
    const Vec3 start = feet();
    cc->Move(Vec3(4, 0, 0));
    EXPECT_NEAR(feet().x, 2.0f - cc->radius(), cc->skinWidth + 0.02f);
    EXPECT_NEAR(feet().y, start.y, 1e-4f);
    ASSERT_FALSE(walker->hits.empty());
    const ControllerHit& hit = walker->hits.back();
    EXPECT_EQ(hit.controller, cc);
    EXPECT_EQ(hit.sceneObject(), wall);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 2.0f, 0.02f);
    EXPECT_EQ(hit.moveDirection, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(hit.moveLength, 4.0f);
}

TEST_F(ControllerFixture, StepsOntoLowLedgesButNotHighOnes) {
    SceneObject* low = nullptr;
    PhysicsScene scene([&] {
        Build()();
        low = &MakeBox("Low", Vec3(0, 0.1f, 3), Vec3(4, 0.2f, 2));
        MakeBox("High", Vec3(0, 0.5f, -3), Vec3(4, 1.0f, 2));
    });
    scene.Steps(30);
    walker->velocity = Vec3(0, 0, 3);
    scene.Steps(60);
    EXPECT_GT(feet().z, 2.5f);
    EXPECT_NEAR(feet().y, 0.2f, cc->skinWidth + 0.02f);

    walker->velocity = Vec3(0, 0, -3);
    scene.Steps(120);
    EXPECT_LT(feet().z, -1.0f);  // back over the low step and up to the high one
    EXPECT_GT(feet().z, -2.0f - cc->radius());
    EXPECT_LT(feet().y, 0.5f);
}
}  // namespace
