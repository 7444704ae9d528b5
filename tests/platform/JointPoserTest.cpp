// Joint poses driven by animator states: sampling, looping, layers overriding joints, the blend
// on a state change, and a steady frame that allocates nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/JointPoser.h"

namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

JointTrack Track(const char* joint, std::vector<JointKey> keys,
                 JointInterpolation interpolation = JointInterpolation::Linear) {
    JointTrack t;
    t.joint = joint;
    t.interpolation = interpolation;
    t.keys = std::move(keys);
    return t;
}
JointKey Key(float time, Vec3 rotation, Vec3 position = {}) {
    return {time, rotation, position};
}

TEST(JointPoserSample, KeysInterpolateAndHoldBeyondTheEnds) {
    const std::vector<JointKey> keys = {Key(0.2f, {0, 0, 0}, {0, 0, 0}),
                                        Key(0.6f, {40, 0, 0}, {0, 1, 0}), Key(1.0f, {0, 80, 0})};
    struct Case {
        JointInterpolation interpolation;
        float time;
        Vec3 rotation;
        Vec3 position;
    };
    const Case cases[] = {
        {JointInterpolation::Linear, 0.0f, {0, 0, 0}, {0, 0, 0}},  // before the first key
        {JointInterpolation::Linear, 0.4f, {20, 0, 0}, {0, 0.5f, 0}},
        {JointInterpolation::Linear, 0.6f, {40, 0, 0}, {0, 1, 0}},  // on a key
        {JointInterpolation::Linear, 0.8f, {20, 40, 0}, {0, 0.5f, 0}},
        {JointInterpolation::Linear, 1.0f, {0, 80, 0}, {0, 0, 0}},
        // Smooth eases: a quarter of the way in time is less than a quarter of the way.
        {JointInterpolation::Smooth, 0.3f, {40 * 0.15625f, 0, 0}, {0, 0.15625f, 0}},
        {JointInterpolation::Smooth, 0.4f, {20, 0, 0}, {0, 0.5f, 0}},
        {JointInterpolation::Step, 0.59f, {0, 0, 0}, {0, 0, 0}},
        {JointInterpolation::Step, 0.61f, {40, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " interpolation "
                                        << static_cast<int>(c.interpolation));
        const JointPose p = JointPoser::Sample(Track("J", keys, c.interpolation), c.time);
        EXPECT_NEAR(p.rotation.x, c.rotation.x, 1e-4f);
        EXPECT_NEAR(p.rotation.y, c.rotation.y, 1e-4f);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-4f);
    }
    EXPECT_EQ(JointPoser::Sample(Track("J", {}), 0.5f).rotation, Vec3());
}

// A puppet: a root with an animator (Idle and Run loops, a Jump that ends by itself, a second
// layer whose Wave state poses one arm) and a poser for two arms and a leg.
class JointPoserTest : public ::testing::Test {
protected:
    JointPoserTest() {
        AnimatorControllerDesc d;
        d.parameters = {
            {"Run", Type::Trigger, 0}, {"Jump", Type::Trigger, 0}, {"Wave", Type::Trigger, 0}};
        AnimatorLayerDesc base;
        base.states = {{"Idle", 1.0f, true, 1.0f, {}},
                       {"Run", 0.5f, true, 1.0f, {}},
                       {"Jump", 0.5f, false, 1.0f, {}}};
        base.transitions = {{"", "Run", {{"Run", Mode::If, 0}}, false, 1.0f, true},
                            {"", "Jump", {{"Jump", Mode::If, 0}}, false, 1.0f, true},
                            {"Jump", "Idle", {}, true, 1.0f, true}};
        AnimatorLayerDesc arms;
        arms.states = {{"None", 1.0f, true, 1.0f, {}}, {"Wave", 1.0f, false, 1.0f, {}}};
        arms.transitions = {{"", "Wave", {{"Wave", Mode::If, 0}}, false, 1.0f, true},
                            {"Wave", "None", {}, true, 1.0f, true}};
        d.layers = {base, arms};
        std::string error;
        controller = AnimatorController::Create(d, error);
        EXPECT_TRUE(controller) << error;
    }

    // `blend` seconds of cross-fade; the arm's rest pose is turned 90 degrees about y.
    void Build(float blend) {
        engine.SetBuildList(
            {{"Puppet", [this, blend] {
                  SceneObject& root = SceneObject::Create("Puppet");
                  SceneObject& body = SceneObject::Create("Body", &root);
                  armL = &SceneObject::Create("ArmL", &body);
                  armL->SetLocalPosition({-0.5f, 0.7f, 0});
                  armL->SetLocalEulerAngles({0, 90, 0});
                  armR = &SceneObject::Create("ArmR", &body);
                  leg = &SceneObject::Create("LegL", &body);
                  animator = &root.AddComponent<Animator>();
                  animator->SetController(controller);
                  poser = &root.AddComponent<JointPoser>();
                  poser->blendTime = blend;
                  poser->clips = {
                      {"Idle", 0, {Track("Body/ArmL", {Key(0, {5, 0, 0})})}},
                      {"Run",
                       0,
                       {Track("Body/ArmL",
                              {Key(0, {-40, 0, 0}), Key(0.5f, {40, 0, 0}), Key(1, {-40, 0, 0})}),
                        Track("Body/LegL", {Key(0, {30, 0, 0}, {0, 0.1f, 0}),
                                            Key(1, {30, 0, 0}, {0, 0.1f, 0})})}},
                      {"Jump", 0, {Track("Body/ArmL", {Key(0, {-150, 0, 0})})}},
                      {"Wave", 1, {Track("Body/ArmR", {Key(0, {0, 0, 120})})}},
                  };
              }}});
        engine.LoadScene(0);
        engine.Step(0.0);
    }
    // An arm's turn away from its rest pose (90 degrees about y), about x, in degrees.
    static float Pitch(const SceneObject& arm) {
        const Vec3 up = Quat::Inverse(Quat::Euler(0, 90, 0)) * arm.localRotation() * Vec3::up();
        return std::atan2(up.z, up.y) * MathF::Rad2Deg;
    }
    float ArmLPitch() const { return Pitch(*armL); }

    Engine engine;
    std::shared_ptr<const AnimatorController> controller;
    Animator* animator = nullptr;
    JointPoser* poser = nullptr;
    SceneObject* armL = nullptr;
    SceneObject* armR = nullptr;
    SceneObject* leg = nullptr;
};

TEST_F(JointPoserTest, ALoopingStatePosesItsJointsOnTopOfTheRestPoseAndWraps) {
    Build(0.0f);
    EXPECT_EQ(poser->jointCount(), 3);
    animator->SetTrigger("Run");
    engine.RunFrames(1, 0.0);  // takes the transition; Run starts at time 0
    // Run is 0.5 s long: 0.125 s is a quarter of the loop, on the way from -40 to 40.
    engine.RunFrames(1, 0.125);
    EXPECT_NEAR(ArmLPitch(), 0.0f, 0.01f);
    EXPECT_EQ(armL->localPosition(), Vec3(-0.5f, 0.7f, 0));  // no offset keyed: stays at rest
    // The rest turn about y is kept under the swing.
    EXPECT_NEAR((armL->localRotation() * Vec3::forward()).x, 1.0f, 0.01f);
    engine.RunFrames(1, 0.125);
    EXPECT_NEAR(ArmLPitch(), 40.0f, 0.01f);
    // Two loops later the clip has wrapped to its middle again.
    engine.RunFrames(8, 0.125);
    EXPECT_NEAR(ArmLPitch(), 40.0f, 0.01f);
    EXPECT_NEAR(leg->localPosition().y, 0.1f, 1e-5f);
    EXPECT_NEAR(leg->localEulerAngles().x, 30.0f, 0.01f);
}

TEST_F(JointPoserTest, AStateChangeBlendsFromThePictureOnScreen) {
    Build(0.2f);
    engine.RunFrames(2, 0.05);
    EXPECT_NEAR(ArmLPitch(), 5.0f, 0.01f);  // Idle, no blend at the start
    EXPECT_FALSE(poser->isBlending());

    animator->SetTrigger("Jump");
    engine.RunFrames(1, 0.05);  // the jump starts and the blend with it
    EXPECT_TRUE(poser->isBlending());
    const float first = ArmLPitch();
    EXPECT_LT(first, 5.0f);
    EXPECT_GT(first, -150.0f);
    engine.RunFrames(1, 0.05);
    EXPECT_LT(ArmLPitch(), first);
    engine.RunFrames(2, 0.05);  // 0.2 s in: the new pose is reached
    EXPECT_NEAR(ArmLPitch(), -150.0f, 0.01f);
    engine.RunFrames(1, 0.05);
    EXPECT_FALSE(poser->isBlending());

    // The jump ends by itself (0.5 s) and blends back to Idle.
    engine.RunFrames(12, 0.05);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(ArmLPitch(), 5.0f, 0.01f);
}

TEST_F(JointPoserTest, EnteringTheSameStateAgainIsAChange) {
    Build(0.2f);
    animator->SetTrigger("Jump");
    engine.RunFrames(6, 0.05);
    EXPECT_FALSE(poser->isBlending());
    animator->Play("Jump", 0, 0.0f);
    engine.RunFrames(1, 0.05);
    EXPECT_TRUE(poser->isBlending());
}

TEST_F(JointPoserTest, AHigherLayerOverridesOnlyTheJointsItsClipAnimates) {
    Build(0.0f);
    animator->SetTrigger("Run");
    animator->SetTrigger("Wave");
    engine.RunFrames(1, 0.0);
    engine.RunFrames(1, 0.125);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Wave"));
    EXPECT_EQ(poser->CurrentClip(1)->state, "Wave");
    EXPECT_NEAR(armR->localEulerAngles().z, 120.0f, 0.01f);
    EXPECT_NEAR(ArmLPitch(), 0.0f, 0.01f);  // layer 0 still runs the left arm
    // Wave ends after a second; its layer goes back to a state without a clip.
    engine.RunFrames(10, 0.125);
    EXPECT_EQ(poser->CurrentClip(1), nullptr);
    EXPECT_NEAR(armR->localEulerAngles().z, 0.0f, 0.01f);
}

TEST_F(JointPoserTest, AnimatorSpeedZeroHoldsThePose) {
    Build(0.0f);
    animator->SetTrigger("Run");
    engine.RunFrames(1, 0.0);
    engine.RunFrames(1, 0.1);
    const float held = ArmLPitch();
    animator->speed = 0.0f;
    engine.RunFrames(5, 0.1);
    EXPECT_FLOAT_EQ(ArmLPitch(), held);
    EXPECT_FALSE(poser->isBlending());
}

TEST_F(JointPoserTest, ACopyPosesItsOwnJoints) {
    Build(0.0f);
    SceneObject& copy = Instantiate(poser->sceneObject());
    copy.GetComponent<Animator>()->SetTrigger("Run");
    engine.RunFrames(1, 0.0);
    engine.RunFrames(2, 0.125);
    EXPECT_NEAR(ArmLPitch(), 5.0f, 0.01f);  // the original still idles
    EXPECT_NEAR(Pitch(*copy.Find("Body/ArmL")), 40.0f, 0.01f);
}

TEST_F(JointPoserTest, ContentRulesNameTheClipTrackAndKey) {
    Build(0.0f);
    poser->clips[1].tracks[0].keys[1].time = 0.0f;  // not after the key before it
    poser->clips.push_back({"Wave", 1, {}});        // a second clip for one state
    FieldContext context("puppet.json");
    poser->CheckContent(context);
    ASSERT_EQ(context.errors().size(), 2u);
    EXPECT_EQ(context.errors()[0].field, "clips[1].tracks[0].keys[1].time");
    EXPECT_EQ(context.errors()[1].field, "clips[4].state");
    EXPECT_NE(context.errors()[1].message.find("already has clips[3]"), std::string::npos);
}

TEST_F(JointPoserTest, ASteadyFrameAllocatesNothing) {
    Build(0.15f);
    animator->SetTrigger("Run");
    engine.RunFrames(5, 1.0 / 60.0);
    const size_t before = AllocationCounter::Snapshot().allocations;
    engine.RunFrames(30, 1.0 / 60.0);
    animator->SetTrigger("Jump");  // a state change and its blend
    engine.RunFrames(30, 1.0 / 60.0);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before, 0u);
}

}  // namespace
