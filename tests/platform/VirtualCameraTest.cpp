/*
 * Drives virtual cameras through whole engine frames and checks where they stand and what the
 * brain's main camera shows. A camera places itself from its follow and lookAt targets; the brain
 * picks a live camera by priority or by animator state, blends or cuts to it, and writes the
 * result to its own object. Tests build the scene first, then move targets or change priorities
 * and run frames, since changes show only after an update. At the default step of 0.02 seconds, 50
 * frames are one second, and the expected values rest on that.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/VirtualCamera.h"

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Returns a reference to a component the scene object holds, so tests keep its address only while
// their engine runs. The name matters to tests that match blends or cameras by name.
VirtualCamera& MakeCamera(const char* name, Vec3 position, int priority) {
    SceneObject& o = SceneObject::Create(name);
    o.SetPosition(position);
    auto& c = o.AddComponent<VirtualCamera>();
    c.priority = priority;
    return c;
}

// A scene with a target, a main camera with a brain, and whatever cameras a test adds.
class CameraTest : public ::testing::Test {
protected:
    // Makes the scene inside the build list entry and runs a step of no length, so target and
    // brain can be used once this returns. The extra builder runs last, because callers set
    // targets and blends through those two pointers.
    void Build(std::function<void()> more) {
        engine.SetBuildList({{"Cameras", [this, more] {
                                  target = &SceneObject::Create("Target");
                                  brain = &SceneObject::Create("Main").AddComponent<CameraBrain>();
                                  more();
                              }}});
        engine.LoadScene(0);
        // No time passes here, so damping and blends do not advance before the test runs its own
        // frames.
        engine.Step(0.0);
    }
    void Frames(int n, double dt = 0.02) { engine.RunFrames(n, dt); }
    Vec3 MainPosition() const { return brain->sceneObject().position(); }

    Engine engine;
    SceneObject* target = nullptr;
    CameraBrain* brain = nullptr;
};
}  // namespace

TEST_F(CameraTest, WithoutDampingTheBodyAndAimAreExact) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {}, 10);
        cam->follow = target;
        cam->lookAt = target;
        // The offset comes first, then the binding and the damping times along x, y and z. Zero
        // damping means the camera reaches its place within the same update.
        cam->body = {{3, 13, -15}, CameraBinding::World, 0, 0, 0};
        cam->aim = {{0, 1, 0}, 0, 0};
    });
    const Vec3 path[] = {{0, 0, 0}, {5, 0, 2}, {-3, 1, 40}, {100, 0, -7}};
    // For the target at (5, 0, 2) the camera goes to (8, 13, -13). The aim point is (5, 1, 2), so
    // forward is (-3, -12, 15) normalised. The aim has to use the camera's new position, or it
    // would lag a frame behind the body.
    for (Vec3 p : path) {
        target->SetPosition(p);
        Frames(1);
        ExpectNear(cam->sceneObject().position(), p + Vec3(3, 13, -15));
        ExpectNear(MainPosition(), p + Vec3(3, 13, -15));
        const Vec3 toAim = (p + Vec3(0, 1, 0) - MainPosition()).normalized();
        ExpectNear(brain->sceneObject().forward(), toAim);
    }
}

TEST_F(CameraTest, DampedFollowConvergesAtAnyFrameRate) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {}, 10);
        cam->follow = target;
        cam->body = {{0, 0, -10}, CameraBinding::World, 1.0f, 1.0f, 1.0f};
    });
    // Needed before the target moves: the snap would otherwise swallow the move and leave no gap
    // to close.
    Frames(1);  // the first update snaps to the target
    ExpectNear(cam->sceneObject().position(), {0, 0, -10});
    target->SetPosition({20, 0, 0});
    float gap = 20.0f;
    for (int i = 0; i < 25; ++i) {  // half a second
        Frames(1);
        const float now = Vec3::Distance(cam->sceneObject().position(), {20, 0, -10});
        EXPECT_LT(now, gap);
        gap = now;
    }
    // The gap left after t seconds is 20 * 0.01^t, as 1% remains after the damping time of one
    // second. At half a second that is 20 * 0.1 = 2, and at one second 0.2, which puts x at 19.8.
    EXPECT_GT(gap, 1.0f);
    Frames(25);  // the damping time: 99% of the gap is closed
    EXPECT_NEAR(cam->sceneObject().position().x, 19.8f, 0.01f);
    Frames(100);
    ExpectNear(cam->sceneObject().position(), {20, 0, -10}, 1e-3f);
}

TEST(CameraDamping, SameSecondAtDifferentFrameRatesLandsInTheSamePlace) {
    // Each run owns its engine, scene and cameras, so the two frame rates share nothing and only
    // dt differs.
    auto after = [](double dt) {
        Engine engine;
        VirtualCamera* cam = nullptr;
        SceneObject* target = nullptr;
        engine.SetBuildList({{"S", [&] {
                                  target = &SceneObject::Create("T");
                                  SceneObject::Create("Main").AddComponent<CameraBrain>();
                                  cam = &MakeCamera("Cam", {}, 1);
                                  cam->follow = target;
                                  cam->body = {{0, 0, 0}, CameraBinding::World, 0.5f, 2.0f, 0};
                              }}});
        engine.LoadScene(0);
        engine.Step(0.0);
        // Lets the camera settle on the target at the origin, so the move that follows is damped
        // instead of snapped to.
        engine.RunFrames(1, dt);
        target->SetPosition({10, 10, 10});
        // Adding a half rounds to the nearest frame count, so a quotient just under 18 is not cut
        // to 17. The runs take 18 and 72 frames for the same 0.6 seconds.
        engine.RunFrames(static_cast<int>(0.6 / dt + 0.5), dt);
        return cam->sceneObject().position();
    };
    const Vec3 slow = after(1.0 / 30.0);
    const Vec3 fast = after(1.0 / 120.0);
    ExpectNear(slow, fast, 1e-3f);
    // With 1% left after each axis's damping time, x at 0.5 seconds has reached about 9.96, and y
    // at 2 seconds only about 7.5.
    EXPECT_LT(slow.y, slow.x);       // more damping along y lags more
    EXPECT_FLOAT_EQ(slow.z, 10.0f);  // no damping along z
}

TEST_F(CameraTest, OffsetTurnsWithTheTargetsHeading) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {}, 10);
        cam->follow = target;
        cam->body = {{0, 2, -10}, CameraBinding::TargetYaw, 0, 0, 0};
    });
    target->SetEulerAngles({30, 90, 0});  // pitch is ignored, heading is not
    Frames(1);
    // A heading of 90 degrees faces +x, so ten units behind the target is -x. The height stays 2
    // because the pitch of 30 does not tilt the offset.
    ExpectNear(cam->sceneObject().position(), {-10, 2, 0});
}

TEST_F(CameraTest, DampedAimTurnsTowardsTheTargetGradually) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {0, 0, 0}, 10);
        cam->lookAt = target;
        cam->aim = {{}, 0.5f, 0.5f};
        // Placed before the first update, so the camera starts out facing +z and the later turn
        // begins from a known heading.
        target->SetPosition({0, 0, 10});
    });
    Frames(1);
    ExpectNear(cam->sceneObject().forward(), {0, 0, 1});
    target->SetPosition({10, 0, 0});  // 90 degrees to the right
    // A tenth of a second against a damping time of half a second. The wide bounds only demand
    // that the turn has begun and is not finished.
    Frames(5);
    const float yaw = cam->sceneObject().eulerAngles().y;
    EXPECT_GT(yaw, 10.0f);
    EXPECT_LT(yaw, 89.0f);
    Frames(50);
    ExpectNear(cam->sceneObject().forward(), {1, 0, 0}, 1e-3f);
}

TEST_F(CameraTest, ClearedTargetsLeaveTheCameraWhereItIs) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {}, 10);
        cam->follow = target;
        cam->lookAt = target;
        cam->body.binding = CameraBinding::World;
    });
    target->SetPosition({1, 0, 1});
    Frames(10);
    const Vec3 position = cam->sceneObject().position();
    const Quat rotation = cam->sceneObject().rotation();
    // After this neither body nor aim may write the transform. The comparisons below are exact, so
    // even a small leftover of damped motion would fail them.
    cam->ClearTargets();
    target->SetPosition({50, -30, 9});
    Frames(10);
    EXPECT_EQ(cam->sceneObject().position(), position);
    EXPECT_EQ(cam->sceneObject().rotation(), rotation);
}

TEST_F(CameraTest, NoiseShakesOnlyTheOutputAndGainZeroIsStill) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {4, 5, 6}, 10);
        cam->noise.positionAmplitude = {0.5f, 0.5f, 0.5f};
        cam->noise.rotationAmplitude = {2, 2, 1};
        cam->noise.frequency = 3.0f;
        cam->noise.amplitudeGain = 0.0f;
    });
    // Noise is configured but its gain is zero. The output must equal the camera's pose exactly,
    // not just closely.
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        EXPECT_EQ(MainPosition(), Vec3(4, 5, 6));
        EXPECT_EQ(brain->sceneObject().rotation(), Quat::identity());
    }
    cam->noise.amplitudeGain = 2.0f;
    float largest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        const float off = Vec3::Distance(MainPosition(), {4, 5, 6});
        largest = std::max(largest, off);
        // Each axis can be off by at most gain times amplitude, 2 * 0.5 = 1, so the distance is at
        // most the diagonal, the square root of 3. The lower bound after the loop makes sure there
        // was a shake at all.
        EXPECT_LE(off, 2.0f * 0.5f * std::sqrt(3.0f) + 1e-4f);
        EXPECT_EQ(cam->sceneObject().position(), Vec3(4, 5, 6));  // no drift in the transform
    }
    EXPECT_GT(largest, 0.1f);
    cam->noise.amplitudeGain = 0.0f;
    Frames(1);
    // The offset is worked out afresh for the output and never added up, so one frame without gain
    // is enough to return exactly.
    EXPECT_EQ(MainPosition(), Vec3(4, 5, 6));
}

TEST_F(CameraTest, BrainBlendsToTheNewLiveCameraAndEndsExactlyOnIt) {
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
    Build([&] {
        a = &MakeCamera("A", {0, 0, 0}, 10);
        b = &MakeCamera("B", {10, 0, 0}, 5);
        a->fieldOfView = 40.0f;
        b->fieldOfView = 80.0f;
        brain->defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    });
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), a);
    EXPECT_FALSE(brain->isBlending());  // the first camera is shown at once
    EXPECT_EQ(MainPosition(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(brain->currentFieldOfView(), 40.0f);

    b->priority = 20;
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), b);
    EXPECT_TRUE(brain->isBlending());
    // The frame that notices the new camera starts the blend at zero elapsed time, so it still
    // shows A. Time counts from the next frame on.
    ExpectNear(MainPosition(), {0, 0, 0});
    Frames(25);  // half of the second
    // 25 frames are 0.5 of the 1 second blend: x is halfway from 0 to 10 and the field of view
    // halfway from 40 to 80.
    ExpectNear(MainPosition(), {5, 0, 0}, 1e-3f);
    EXPECT_NEAR(brain->currentFieldOfView(), 60.0f, 0.01f);
    Frames(25);
    // When the time is up the blend is dropped and B's own values are used, which is why position
    // is compared exactly.
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(MainPosition(), Vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(brain->currentFieldOfView(), 80.0f);
}

TEST_F(CameraTest, InterruptedBlendEndsOnTheNewestCamera) {
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
    VirtualCamera* c = nullptr;
    Build([&] {
        a = &MakeCamera("A", {0, 0, 0}, 10);
        b = &MakeCamera("B", {10, 0, 0}, 5);
        c = &MakeCamera("C", {0, 10, 0}, 1);
        brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    });
    Frames(1);
    b->priority = 20;
    Frames(20);
    const Vec3 midway = MainPosition();
    // The new blend has to start from the picture on screen, part way between A and B. Starting
    // from B's own position would make the view jump.
    c->priority = 30;
    Frames(1);
    ExpectNear(MainPosition(), midway);  // no jump when the blend is interrupted
    Frames(50);
    EXPECT_EQ(brain->liveCamera(), c);
    EXPECT_EQ(MainPosition(), Vec3(0, 10, 0));
}

TEST_F(CameraTest, CutAndCustomBlendsByCameraName) {
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
    Build([&] {
        a = &MakeCamera("DefaultCam", {0, 0, 0}, 10);
        b = &MakeCamera("TransitionCam", {10, 0, 0}, 5);
        brain->defaultBlend = {CameraBlendStyle::Cut, 0.0f};
        // The star stands for any outgoing camera, so this entry applies to each switch into
        // DefaultCam and takes the place of the default cut.
        brain->customBlends = {{"*", "DefaultCam", {CameraBlendStyle::Linear, 0.5f}}};
    });
    Frames(1);
    b->priority = 20;
    Frames(1);
    EXPECT_EQ(MainPosition(), Vec3(10, 0, 0));  // default: cut
    b->priority = 0;
    Frames(13);
    EXPECT_TRUE(brain->isBlending());  // custom: half a second into the default camera
    // The first of the 13 frames starts the blend at zero, so 12 * 0.02 = 0.24 seconds have
    // passed. That is 0.48 of the way from 10 to 0, leaving x at 5.2.
    ExpectNear(MainPosition(), {10.0f - 10.0f * 12 * 0.02f / 0.5f, 0, 0}, 1e-3f);
}

TEST_F(CameraTest, AnimatorStateSelectsTheLiveCamera) {
    VirtualCamera* normal = nullptr;
    VirtualCamera* transition = nullptr;
    Animator* animator = nullptr;
    Build([&] {
        normal = &MakeCamera("Normal", {0, 0, 0}, 1);
        transition = &MakeCamera("Transition", {0, 50, 0}, 1);
        // Shows which rule is at work: whenever the state map gives no usable camera, selection
        // falls back to priority and this one wins.
        MakeCamera("Loose", {9, 9, 9}, 100);  // would win on priority alone
        SceneObject& switcher = SceneObject::Create("Switcher");
        animator = &switcher.AddComponent<Animator>();
        AnimatorControllerDesc d;
        AnimatorLayerDesc layer;
        layer.defaultState = "DefaultCam";
        for (const char* state : {"DefaultCam", "TransitionCam", "Unmapped"}) {
            layer.states.push_back(AnimatorStateDesc{state, 1.0f, true, 1.0f, {}});
        }
        d.layers = {layer};
        std::string error;
        animator->SetController(AnimatorController::Create(d, error));
        auto& map = switcher.AddComponent<CameraStateMap>();
        // Maps two of the three states. "Unmapped" is left out on purpose to reach the fallback.
        map.states = {{"DefaultCam", normal}, {"TransitionCam", transition}};
        brain->defaultBlend = {CameraBlendStyle::Cut, 0.0f};
    });
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), normal);
    animator->Play("TransitionCam");
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), transition);
    EXPECT_EQ(MainPosition(), Vec3(0, 50, 0));
    transition->SetEnabled(false);  // a disabled camera is never live
    Frames(1);
    EXPECT_EQ(brain->liveCamera()->sceneObject().name(), "Loose");
    animator->Play("DefaultCam");
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), normal);
    animator->Play("Unmapped");
    Frames(1);
    EXPECT_EQ(brain->liveCamera()->sceneObject().name(), "Loose");
}

// The follow pointer is set inside the template, and instantiating must point it at the copy's own
// Body. Only that body is moved, so a camera still tied to the template would stay at (0, 1, 0)
// and not reach (7, 1, 0).
TEST_F(CameraTest, CopiedCameraFollowsTheCopiedTarget) {
    SceneObject* copy = nullptr;
    Build([&] {
        SceneObject& rig = CreateTemplate("Rig");
        SceneObject& body = SceneObject::Create("Body", &rig);
        auto& cam = SceneObject::Create("Cam", &rig).AddComponent<VirtualCamera>();
        cam.follow = &body;
        cam.body = {{0, 1, 0}, CameraBinding::World, 0, 0, 0};
        copy = &Instantiate(rig);
    });
    copy->Find("Body")->SetPosition({7, 0, 0});
    Frames(1);
    ExpectNear(copy->Find("Cam")->position(), {7, 1, 0});
}

// A looping cart jumps back to its start: a damped camera cuts there instead of sweeping across
// the scene, while ordinary moves stay damped.
TEST_F(CameraTest, ATeleportedTargetCutsTheDampedCameraAndSmallMovesStayDamped) {
    VirtualCamera* cam = nullptr;
    Build([&] {
        cam = &MakeCamera("Cam", {}, 10);
        cam->follow = target;
        cam->lookAt = target;
        cam->body = {{0, 5, -10}, CameraBinding::World, 1, 1, 1};
        cam->aim = {{}, 0.5f, 0.5f};
        cam->cutDistance = 5.0f;
    });
    for (int i = 0; i < 60; ++i) {  // walks 0.05 a frame, as the showcase cart does
        target->SetPosition({0, 0, 0.05f * static_cast<float>(i)});
        Frames(1);
    }
    // A step of 0.05 is far below the cut distance of 5, so the walk is damped throughout. With a
    // damping time of one second the camera ends up trailing by about half a unit.
    EXPECT_EQ(cam->cutCount(), 0);
    const Vec3 before = MainPosition();
    EXPECT_GT((target->position() + Vec3(0, 5, -10) - before).magnitude(), 0.01f)
        << "damped: the camera trails its target";

    target->SetPosition({0, 0, -40});
    Frames(1);
    // The walk ended at z 2.95, so the jump to -40 covers almost 43 units. That is past the limit,
    // and the camera lands on target plus offset within the frame.
    EXPECT_EQ(cam->cutCount(), 1);
    ExpectNear(MainPosition(), Vec3(0, 5, -50));

    // Without a cut distance the same jump is damped.
    cam->cutDistance = 0.0f;
    target->SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(cam->cutCount(), 1);
    // A cut distance of zero turns cutting off. One damped frame closes only about 9% of the 40
    // units, and the count stays at 1.
    EXPECT_GT((MainPosition() - Vec3(0, 5, -10)).magnitude(), 1.0f);
}
