// The shipped showcase scene run headless: its physics, path, tween and camera do what the scene
// promises a player looking at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"
#include "platform/Physics.h"
#include "platform/PlatformSetup.h"
#include "platform/VirtualCamera.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {

SceneObject* FindByPath(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

class ShowcaseTest : public ::testing::Test {
protected:
    ShowcaseTest() {
        registry = ComponentRegistry::Default();
        AddGameComponentTypes(registry);
        InstallHeadlessPlatform(engine);
        InstallMemoryPrefsStore(engine);
        const std::string dir = (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string();
        ContentLibrary& content = InstallContent(engine, dir, registry);
        EXPECT_TRUE(content.errors().empty());
        // Found by its name: other scenes come before it in the build list.
        engine.LoadScene(engine.BuildIndexOf("Showcase"));
        engine.RunFrames(1);
    }

    Engine engine;
    ComponentRegistry registry;
};

TEST_F(ShowcaseTest, CratesSettleTheCartRunsAndTheCameraFramesIt) {
    ASSERT_EQ(SceneManager::activeSceneName(), "Showcase");
    SceneObject* cart = FindByPath("Cart");
    SceneObject* camera = FindByPath("Main Camera");
    SceneObject* beacon = FindByPath("Beacon");
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(beacon, nullptr);
    PathFollower* follower = cart->GetComponent<PathFollower>();
    VirtualCamera* shot = FindByPath("ShowcaseCamera")->GetComponent<VirtualCamera>();
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(shot, nullptr);
    const double startPercent = follower->percent();
    const Vec3 authoredCamera(0, 14, -24);
    const float beaconStartY = beacon->position().y;
    float beaconHighest = beaconStartY;

    for (int i = 0; i < 240; ++i) {
        engine.RunFrames(1);
        beaconHighest = std::max(beaconHighest, beacon->position().y);
    }

    // Four crates fell from above and rest on the ground (its top is y = 0, a crate is 1 tall).
    const auto bodies = FindObjectsOfType<Rigidbody>();
    ASSERT_EQ(bodies.size(), 4u);
    for (Rigidbody* body : bodies) {
        SCOPED_TRACE(body->sceneObject().path());
        EXPECT_NEAR(body->position().y, 0.5f, 0.08f);
        EXPECT_LT(body->speed(), 0.05f);
    }

    // The cart went along the track: 4 s at 3 units per second of a ~30-unit path.
    EXPECT_GT(follower->percent(), startPercent + 0.2);
    EXPECT_LT(Vec3::Distance(cart->position(), follower->result().position), 1.0f);

    // The beacon bobbed up by its tween and the solid track stops where its clip range says.
    EXPECT_GT(beaconHighest, beaconStartY + 1.0f);
    PathMesh* solid = FindByPath("Track/SolidPath")->GetComponent<PathMesh>();
    EXPECT_DOUBLE_EQ(solid->clipTo(), 0.4);

    // The main camera left its authored place for the virtual camera's pose, behind the cart.
    EXPECT_GT(Vec3::Distance(camera->position(), authoredCamera), 3.0f);
    EXPECT_LT(Vec3::Distance(camera->position(), shot->pose().position), 0.5f);
    const Vec3 toCart = (cart->position() - camera->position()).normalized();
    EXPECT_GT(Vec3::Dot(camera->forward(), toCart), 0.95f);
}

}  // namespace
