// The gallery scene run headless: every character plays its animations in turn and its joints
// move, the crewed cart rolls to and fro with its wheels and handle going, the teams' colours
// reach characters, cart and tracks, and the race's camera rig frames it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ShippedContent.h"
#include "cart/RollingWheel.h"
#include "crew/AnimationsDemo.h"
#include "crew/AnimationsHandler.h"
#include "game/TeamPaint.h"
#include "platform/Animation.h"
#include "platform/CharacterController.h"
#include "platform/PathMesh.h"
#include "platform/Rendering.h"
#include "platform/VirtualCamera.h"

namespace {

const char* const kLineup[] = {"RedMiner",    "RedFootBoy", "BlueMiner",
                               "BlueFootBoy", "GreenMiner", "GreenFootBoy"};

std::string StateOf(const SceneObject& character, int layer = 0) {
    const AnimatorStateInfo info =
        character.GetComponent<Animator>()->GetCurrentAnimatorStateInfo(layer);
    return info.name ? *info.name : "";
}

class GalleryTest : public ShippedContent {
protected:
    GalleryTest() { LoadScene("Gallery"); }
    static SceneObject& Must(std::string_view path) {
        SceneObject* o = Find(path);
        if (o == nullptr)
            throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    static Color ColorOf(std::string_view path) {
        return Must(path).GetComponent<MeshRenderer>()->sharedMaterial()->color;
    }
};

TEST_F(GalleryTest, EveryCharacterPlaysItsAnimationsInTurnAndMoves) {
    std::map<std::string, std::set<std::string>> states;
    std::map<std::string, float> armTravel;
    std::map<std::string, Quat> lastArm;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        Seconds(1.0f / 60.0f);
        for (const char* who : kLineup) {
            const SceneObject& character = Must(std::string("Lineup/") + who);
            states[who].insert(StateOf(character));
            const Quat arm = character.Find("Body/ArmL")->localRotation();
            if (frame > 0)
                armTravel[who] += Quat::Angle(arm, lastArm[who]);
            lastArm[who] = arm;
        }
    }
    // CartPush too: a throw goes back to pushing when it ends.
    const std::set<std::string> all = {"Idle",     "Run",     "Jump",          "ThrowRail",
                                       "FallDown", "CartFly", "FallBackwards", "CartPush"};
    for (const char* who : kLineup) {
        SCOPED_TRACE(who);
        EXPECT_EQ(states[who], all);
        EXPECT_GT(armTravel[who], 1000.0f);  // degrees swung over 20 s: poses, not a statue
    }
    // The label over a character names the animation it was last asked to play.
    const AnimationsDemo& demo = *Must("Demos/BlueMiner").GetComponent<AnimationsDemo>();
    EXPECT_EQ(Must("Lineup/BlueMiner/Label").GetComponent<TextLabel3D>()->text,
              demo.sequence.at(static_cast<size_t>(demo.current())));
}

TEST_F(GalleryTest, TheCrewedCartRollsToAndFroWithWheelsTurningAndTheHandlePumping) {
    SceneObject& cart = Must("BlueCart");
    const RollingWheel& wheel = *cart.Find("Model/WheelFrontLeft")->GetComponent<RollingWheel>();
    const SceneObject& lever = *cart.Find("Model/Handle/Lever");
    float lowestZ = 1e9f, highestZ = -1e9f, leverLow = 1e9f, leverHigh = -1e9f, turned = 0.0f;
    float lastAngle = wheel.angle();
    std::set<std::string> footBoy;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        Seconds(1.0f / 60.0f);
        lowestZ = std::min(lowestZ, cart.position().z);
        highestZ = std::max(highestZ, cart.position().z);
        const Vec3 bar = lever.localRotation() * Vec3::forward();
        const float pitch = std::asin(-bar.y) * MathF::Rad2Deg;
        leverLow = std::min(leverLow, pitch);
        leverHigh = std::max(leverHigh, pitch);
        turned += std::fabs(MathF::DeltaAngle(lastAngle, wheel.angle()));
        lastAngle = wheel.angle();
        footBoy.insert(StateOf(Must("BlueCart/FootBoy")));
    }
    EXPECT_GT(highestZ - lowestZ, 6.0f);  // the whole stretch, both ways
    // Rolled about 16 m in 10 s on wheels of radius 0.36: over 2500 degrees.
    EXPECT_GT(turned, 2000.0f);
    EXPECT_NEAR(leverLow, -24.0f, 1.0f);
    EXPECT_NEAR(leverHigh, 24.0f, 1.0f);
    EXPECT_EQ(StateOf(Must("BlueCart/Model/Handle")), "UpAndDown");
    EXPECT_EQ(StateOf(Must("BlueCart/Miner")), "CartPush");
    EXPECT_EQ(footBoy, (std::set<std::string>{"CartPush", "ThrowRail"}));
}

TEST_F(GalleryTest, TeamColoursReachCharactersCartAndTracks) {
    struct Case {
        const char* path;
        Color color;
        float alpha;
    };
    const Case cases[] = {
        {"Lineup/RedMiner/Body/Torso", TeamColors::Red, 1},
        {"Lineup/BlueFootBoy/Body/Head/Cap", TeamColors::Blue, 1},
        {"Lineup/GreenFootBoy/Body/ArmR/Sleeve", TeamColors::Green, 1},
        {"Tracks/RedTrack/Phase1/Laid", TeamColors::Red, 1},
        {"Tracks/RedTrack/Phase1/Ghost", TeamColors::Red, 0.4f},
        {"Tracks/GreenTrack/Transition3", TeamColors::Green, 1},
        {"Tracks/BlueTrack/Phase2/Ghost", TeamColors::Blue, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Color got = ColorOf(c.path);
        EXPECT_NEAR(got.r, c.color.r, 1e-5f);
        EXPECT_NEAR(got.g, c.color.g, 1e-5f);
        EXPECT_NEAR(got.b, c.color.b, 1e-5f);
        EXPECT_NEAR(got.a, c.alpha, 1e-5f);
        EXPECT_EQ(Must(c.path).GetComponent<MeshRenderer>()->sharedMaterial()->transparent,
                  c.alpha < 1);
    }
    // The miner wears the helmet and lamp, the foot boy the cap.
    EXPECT_TRUE(Must("Lineup/RedMiner/Body/Head/Helmet").activeInHierarchy());
    EXPECT_FALSE(Must("Lineup/RedMiner/Body/Head/Cap").activeInHierarchy());
    EXPECT_TRUE(Must("Lineup/RedFootBoy/Body/Head/Cap").activeInHierarchy());
    EXPECT_FALSE(Must("Lineup/RedFootBoy/Body/Head/Helmet").activeInHierarchy());
    // Laid and ghost meet where the laying stopped: the laid part up to 0.4, the ghost after it.
    EXPECT_DOUBLE_EQ(Must("Tracks/BlueTrack/Phase1/Laid").GetComponent<PathMesh>()->clipTo(), 0.4);
    EXPECT_DOUBLE_EQ(Must("Tracks/BlueTrack/Phase1/Ghost").GetComponent<PathMesh>()->clipFrom(),
                     0.4);
}

TEST_F(GalleryTest, TheRaceCameraRigFramesTheGallery) {
    Seconds(2.0f);
    SceneObject& main = Must("CameraRig/Main Camera");
    const VirtualCamera* normal = Must("CameraRig/DefaultCam").GetComponent<VirtualCamera>();
    EXPECT_EQ(main.GetComponent<CameraBrain>()->liveCamera(), normal);
    EXPECT_EQ(normal->body.followOffset, Vec3(3, 13, -15));  // the shared main framing
    const Vec3 focus = Must("GalleryFocus").position();
    EXPECT_LT(Vec3::Distance(main.position(), focus + Vec3(3, 13, -15)), 0.1f);
    const Vec3 toFocus = (focus + Vec3(0, 1, 0) - main.position()).normalized();
    EXPECT_GT(Vec3::Dot(main.forward(), toFocus), 0.999f);
}

// A character placed from its prefab walks on the ground with its controller, and stands on it.
TEST_F(ShippedContent, ACharacterFromItsPrefabWalksOnTheGround) {
    LoadScene("Gallery");
    SceneObject& miner = Spawn("prefabs/crew/miner.json", {-8, 0.05f, 20});
    CharacterController* controller = miner.GetComponent<CharacterController>();
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < 60; ++i) {
        controller->SimpleMove({0, 0, 4});
        Seconds(1.0f / 60.0f);
    }
    EXPECT_NEAR(miner.position().z, 24.0f, 0.3f);
    EXPECT_NEAR(miner.position().y, 0.0f, 0.15f);
    EXPECT_TRUE(controller->isGrounded());
}

}  // namespace
