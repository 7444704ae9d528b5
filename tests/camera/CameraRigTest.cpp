// The camera rigs: the main camera's framing and its rise with the stack, the second camera's
// end framings, the scene-wide camera that calms down at a win and lets go of a falling player,
// and the two-way test framing.
#include <gtest/gtest.h>

#include "CameraRigFixture.h"
#include "camera/ChangeCameraSettings.h"
#include "camera/MainCameraAngle.h"
#include "camera/MidCamAngle.h"
#include "camera/ToggleCameraAngle.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Fields.h"
#include "platform/Log.h"

namespace {

using vexoEventSystem::EventManager;

// Compares each component with an absolute tolerance.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// Euler angles compared as rotations.
void ExpectRotation(const SceneObject& o, Vec3 euler) {
    // Different Euler triples can describe one rotation, so the angle between the two quaternions
    // is measured instead of the numbers.
    EXPECT_LT(Quat::Angle(o.rotation(), Quat::Euler(euler)), 0.01f);
}

// A camera with a MainCameraAngle on the same object. This Build hides the fixture's and sets both
// pointers anew on each scene load, so they refer to the current scene's objects.
class MainCameraAngleTest : public CameraRigFixture {
protected:
    void Build() {
        CameraRigFixture::Build([this] {
            camera = &AddCamera("DefaultCam");
            camera->lookAt = nullptr;  // the rig turns the camera itself
            rig = &camera->sceneObject().AddComponent<MainCameraAngle>();
        });
    }
    // Reads the height the camera really uses, which lags behind the shared
    // MainCameraAngle::offset while a tween runs.
    float OffsetY() const { return camera->body.followOffset.y; }

    VirtualCamera* camera = nullptr;
    MainCameraAngle* rig = nullptr;
};

TEST_F(MainCameraAngleTest, WhenCreatedItAppliesTheSharedOffsetAndAngle) {
    Build();
    // These are the shared values the fixture's constructor restores, so an earlier test that
    // raised the camera cannot leak in here.
    EXPECT_EQ(camera->body.followOffset, Vec3(3, 13, -15));
    ExpectRotation(camera->sceneObject(), {24, -10, 0});
    EXPECT_EQ(MainCameraAngle::instance.get(), rig);
}

TEST_F(MainCameraAngleTest, TheHeightRisesWithTheStackUpToTheCap) {
    Build();
    // The height is the base plus half a unit for each rail above 15, cut to a whole number and
    // then capped. 16 rails give 13.5, so 13; 17 give 14; 26 give 18.5, so 18; 27 give 19, which
    // is the cap.
    struct Case {
        int stack;
        int height;
    };
    // From a start height of 13 with the defaults (15, 0.5 per rail, cap 19); sizes ascend, as
    // a stack grows.
    const Case cases[] = {{0, 13},  {15, 13}, {16, 13}, {17, 14}, {18, 14},
                          {19, 15}, {26, 18}, {27, 19}, {40, 19}, {100000, 19}};
    // One rig goes through all the cases, so each rise starts from the height the case before it
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stack << " rails");
        rig->ChangeYForTopStack(c.stack);
        // Long enough for the tween to finish, so the camera's own offset can be compared as well
        // as the shared one.
        Seconds(0.55f);
        EXPECT_EQ(MainCameraAngle::offset.y, c.height);
        EXPECT_FLOAT_EQ(OffsetY(), static_cast<float>(c.height));
    }
    // The base stays at the height before the first rise. If it followed the raised offset, each
    // later rise would be added on top of the one before.
    EXPECT_EQ(rig->cameraYBeforeRising, 13);
    EXPECT_EQ(MainCameraAngle::offset.x, 3);
    EXPECT_EQ(MainCameraAngle::offset.z, -15);
}

TEST_F(MainCameraAngleTest, ANewRiseReplacesTheRunningTweenFromWhereTheOffsetIs) {
    Build();
    // 13 + (21 - 15) * 0.5 = 16.
    rig->ChangeYForTopStack(21);  // to 16
    Seconds(0.25f);
    const float midway = OffsetY();
    EXPECT_GT(midway, 13.0f);
    EXPECT_LT(midway, 16.0f);
    rig->ChangeYForTopStack(27);  // to 19
    Seconds(1.0f / 60.0f);
    // One frame into the second tween the height must be no lower than where the first was
    // interrupted, yet still below 17. That rules out both a restart from 13 and a jump to an end
    // value.
    EXPECT_GE(OffsetY(), midway);
    EXPECT_LT(OffsetY(), 17.0f);  // it did not jump to where the first tween was going
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(OffsetY(), 19.0f);
    Seconds(0.5f);  // the first tween is gone: nothing pulls the offset back to 16
    EXPECT_FLOAT_EQ(OffsetY(), 19.0f);
}

TEST_F(MainCameraAngleTest, ResetGoesBackToTheRecordedHeightAndKeepsIt) {
    Build();
    // No rise has recorded a base yet, and the field still holds 0. Resetting to that value would
    // drop the camera to the ground, so the call has to leave the height alone.
    rig->ResetCameraToBeforeRising();  // before any rise: nothing
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(OffsetY(), 13.0f);
    EXPECT_EQ(rig->cameraYBeforeRising, 0);

    // 13 + (25 - 15) * 0.5 = 18.
    rig->ChangeYForTopStack(25);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(OffsetY(), 18.0f);
    rig->ResetCameraToBeforeRising();
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(OffsetY(), 13.0f);
    // The reset keeps the recorded base, so the rise that follows gives 13 + 1 = 14.
    EXPECT_EQ(rig->cameraYBeforeRising, 13);
    rig->ChangeYForTopStack(17);  // measured from the same base
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(OffsetY(), 14.0f);
}

// The offset is static and outlives the scene, so the new rig applies the raised height as soon as
// it is created. 30 rails would give 20.5, which the cap holds at 19.
TEST_F(MainCameraAngleTest, ARaisedHeightIsStillThereInTheNextLevel) {
    Build();
    rig->ChangeYForTopStack(30);
    Seconds(0.6f);
    // Taken before the reload, because the scene's build function then points rig at the new
    // component and the old one is gone.
    const int before = rig->instanceId();
    engine.LoadScene(0);  // the level again: a fresh camera and rig
    engine.Step(0.0);
    ASSERT_TRUE(MainCameraAngle::instance);
    ASSERT_NE(MainCameraAngle::instance->instanceId(), before);
    EXPECT_FLOAT_EQ(MainCameraAngle::instance->GetComponent<VirtualCamera>()->body.followOffset.y,
                    19.0f);
}

class MidCamAngleTest : public CameraRigFixture {
protected:
    // The camera gets an offset and a rotation that differ from the shared defaults before the rig
    // is added, so the values a test reads afterwards can only come from MidCamAngle.
    MidCamAngle& AddRig(const char* name) {
        VirtualCamera& c = AddCamera(name);
        c.body.followOffset = {1, 2, 3};
        c.sceneObject().SetEulerAngles({10, 20, 0});
        return c.sceneObject().AddComponent<MidCamAngle>();
    }
};

TEST_F(MidCamAngleTest, EndFramingsAndTheSharedOffsetTheFirstPersonOneLeavesBehind) {
    MidCamAngle* first = nullptr;
    // The engine keeps this lambda together with its reference to the local pointer, so a reload
    // has to happen while the test body is still running.
    Build([&] { first = &AddRig("MidCam"); });
    VirtualCamera* camera = first->GetComponent<VirtualCamera>();
    EXPECT_EQ(camera->body.followOffset, Vec3(0, 0, 0));
    ExpectRotation(first->sceneObject(), {0, 0, 0});
    EXPECT_EQ(MidCamAngle::instance.get(), first);

    // This framing only turns the camera; the offset stays as it was.
    first->NonFPSEndGameState();
    ExpectRotation(first->sceneObject(), {30, -54, 0});
    EXPECT_EQ(camera->body.followOffset, Vec3(0, 0, 0));

    // This one moves the camera and lifts the point it looks at by 6.5. It also writes the shared
    // offset, which is what the later camera picks up.
    first->FPSEndGameState();
    EXPECT_EQ(camera->body.followOffset, Vec3(6, 10, 0));
    EXPECT_EQ(camera->aim.trackedObjectOffset, Vec3(0, 6.5f, 0));

    // A camera created later starts from the first-person offset, with the rotation zeroed.
    MidCamAngle& later = AddRig("Later");
    // AddRig had just set (1, 2, 3), so (6, 10, 0) shows the shared offset being applied.
    EXPECT_EQ(later.GetComponent<VirtualCamera>()->body.followOffset, Vec3(6, 10, 0));
    ExpectRotation(later.sceneObject(), {0, 0, 0});
    // The newest rig takes over the instance here, whereas ChangeCameraSettings keeps the first.
    EXPECT_EQ(MidCamAngle::instance.get(), &later);
}

// One camera with the settings component, or two when a test asks for a rival instance.
class ChangeCameraSettingsTest : public CameraRigFixture {
protected:
    void Build(bool second = false) {
        CameraRigFixture::Build([this, second] {
            camera = &AddCamera("DefaultCam");
            // The five dampings all differ and all lie below 3, so one that a win left untouched
            // would show up.
            camera->body = {{3, 13, -15}, CameraBinding::World, 0.5f, 0.6f, 0.7f};
            camera->aim = {{}, 0.2f, 0.3f};
            settings = &camera->sceneObject().AddComponent<ChangeCameraSettings>();
            settings->newOffset = {0, 20, -5};
            if (second) {
                other = &AddCamera("OtherCam", 5);
                otherSettings = &other->sceneObject().AddComponent<ChangeCameraSettings>();
            }
        });
    }
    // Checks all five dampings, three of the body and two of the aim, against one value.
    static void ExpectDampings(const VirtualCamera& c, float value) {
        EXPECT_FLOAT_EQ(c.body.xDamping, value);
        EXPECT_FLOAT_EQ(c.body.yDamping, value);
        EXPECT_FLOAT_EQ(c.body.zDamping, value);
        EXPECT_FLOAT_EQ(c.aim.horizontalDamping, value);
        EXPECT_FLOAT_EQ(c.aim.verticalDamping, value);
    }

    VirtualCamera* camera = nullptr;
    ChangeCameraSettings* settings = nullptr;
    VirtualCamera* other = nullptr;
    ChangeCameraSettings* otherSettings = nullptr;
};

TEST_F(ChangeCameraSettingsTest, EveryDampingRisesToThreeWhicheverTeamWins) {
    for (TeamColor winner : {TeamColor::Blue, TeamColor::Red, TeamColor::Green}) {
        SCOPED_TRACE(static_cast<int>(winner));
        // Each winner gets a freshly loaded scene. Without that the dampings would already be 3
        // from the round before, and the check after the win would prove nothing.
        Build();
        EXPECT_FLOAT_EQ(camera->body.yDamping, 0.6f);
        EventManager::Get<GameFinishedATeamWon>()->Execute(winner);
        ExpectDampings(*camera, 3.0f);
    }
}

TEST_F(ChangeCameraSettingsTest, ADisabledRigIgnoresTheWin) {
    Build();
    // The component ignores events while disabled, and enabling it again is enough to make it
    // react to the next win. The win it missed is not made up for.
    settings->SetEnabled(false);
    EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Red);
    EXPECT_FLOAT_EQ(camera->body.xDamping, 0.5f);
    settings->SetEnabled(true);
    EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Red);
    ExpectDampings(*camera, 3.0f);
}

TEST_F(ChangeCameraSettingsTest, ASecondInstanceWarnsKeepsTheFirstAndReactsToo) {
    // The capture has to exist before Build, since the warning is logged while the second
    // component is being added.
    LogCapture log;
    Build(/*second=*/true);
    EXPECT_TRUE(log.Contains("TWO INSTANCES OF OtherCam")) << testing::PrintToString(log.lines());
    // The static instance stays with the first, yet both components listen to the event, so each
    // raises the dampings of its own camera.
    EXPECT_EQ(ChangeCameraSettings::Instance.get(), settings);
    EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Green);
    ExpectDampings(*camera, 3.0f);
    ExpectDampings(*other, 3.0f);
}

TEST_F(ChangeCameraSettingsTest, ErasedTargetsLeaveTheCameraWhereItIs) {
    Build();
    // With no damping the camera sits exactly at its offset. Otherwise it could still be easing
    // into place, and a later movement would not prove that it follows the target.
    camera->body.xDamping = camera->body.yDamping = camera->body.zDamping = 0;
    camera->aim.horizontalDamping = camera->aim.verticalDamping = 0;
    Seconds(0.1f);
    const Vec3 where = camera->sceneObject().position();
    const Quat facing = camera->sceneObject().rotation();
    // The target stands at the origin, so the camera's position equals its offset.
    EXPECT_EQ(where, Vec3(3, 13, -15));

    ChangeCameraSettings::Instance->EraseTargets();
    EXPECT_EQ(camera->follow.get(), nullptr);
    EXPECT_EQ(camera->lookAt.get(), nullptr);
    // Over the 30 frames the target moves by (3, -15, 6) in all, far more than the tolerances
    // below could hide.
    for (int i = 0; i < 30; ++i) {  // the character falls away
        target->Translate({0.1f, -0.5f, 0.2f});
        Seconds(1.0f / 60.0f);
    }
    EXPECT_EQ(camera->sceneObject().position(), where);
    EXPECT_LT(Quat::Angle(camera->sceneObject().rotation(), facing), 0.01f);
    // The main camera is driven by the brain, so it has to stay put along with the virtual one.
    ExpectNear(brain->sceneObject().position(), where);
}

TEST_F(ChangeCameraSettingsTest, ChangeCameraAngleTogglesAndChangeSettingsHoldsTheNewOffset) {
    Build();
    // The offset is recorded when the component is created, before any toggle. The second toggle
    // returns to this value.
    EXPECT_EQ(settings->initialFollowOffset, Vec3(3, 13, -15));
    settings->ChangeCameraAngle();
    EXPECT_EQ(camera->body.followOffset, Vec3(0, 20, -5));
    EXPECT_TRUE(settings->toggle);
    settings->ChangeCameraAngle();
    EXPECT_EQ(camera->body.followOffset, Vec3(3, 13, -15));
    EXPECT_FALSE(settings->toggle);

    // Unlike the toggle, this rewrites the offset on every frame for about a second. The first
    // overwrite comes at 0.5 s and is undone one frame later; the second comes at about 1.12 s and
    // stays.
    settings->ChangeSettings();
    EXPECT_EQ(camera->body.followOffset, Vec3(0, 20, -5));
    Seconds(0.5f);
    camera->body.followOffset = {9, 9, 9};  // written over during the second...
    Seconds(1.0f / 60.0f);
    EXPECT_EQ(camera->body.followOffset, Vec3(0, 20, -5));  // ...and held
    Seconds(0.6f);
    camera->body.followOffset = {9, 9, 9};  // after it, the offset is free again
    Seconds(0.1f);
    EXPECT_EQ(camera->body.followOffset, Vec3(9, 9, 9));
}

TEST_F(CameraRigFixture, ToggleCameraAngleSwitchesToTheTestFramingAndBack) {
    ToggleCameraAngle* toggle = nullptr;
    VirtualCamera* camera = nullptr;
    Build([&] {
        camera = &AddCamera("TestCam");
        // With a target to look at, the camera would be turned toward it and the rotations checked
        // below would be lost.
        camera->lookAt = nullptr;
        camera->body.followOffset = {0, 5, -8};
        camera->sceneObject().SetEulerAngles({15, 0, 0});
        // Added only after the offset and the angles are set, because it remembers the starting
        // framing on creation. The two test fields are read later, when the angle is toggled, so
        // they can follow.
        toggle = &camera->sceneObject().AddComponent<ToggleCameraAngle>();
        toggle->testOffset = {10, 2, 0};
        toggle->testRotation = {5, -90, 0};
    });
    EXPECT_EQ(toggle->initialFollowOffset, Vec3(0, 5, -8));
    toggle->ChangeCameraAngle();
    EXPECT_EQ(camera->body.followOffset, Vec3(10, 2, 0));
    ExpectRotation(camera->sceneObject(), {5, -90, 0});
    toggle->ChangeCameraAngle();
    EXPECT_EQ(camera->body.followOffset, Vec3(0, 5, -8));
    // The starting rotation is remembered along with the offset.
    ExpectRotation(camera->sceneObject(), {15, 0, 0});
    EXPECT_FALSE(toggle->toggle);
}

TEST_F(CameraRigFixture, RigComponentsNeedAVirtualCameraOnTheirObject) {
    LogCapture log;
    Build([] {
        SceneObject& bare = SceneObject::Create("Bare");
        bare.AddComponent<MainCameraAngle>();
        bare.AddComponent<MidCamAngle>();
        bare.AddComponent<ChangeCameraSettings>();
        bare.AddComponent<ToggleCameraAngle>();
    });
    // The lambda captured nothing, so the object is looked up by name among all objects in the
    // scene.
    SceneObject* bare = nullptr;
    for (SceneObject* o : AllSceneObjects())
        bare = o->name() == "Bare" ? o : bare;
    ASSERT_NE(bare, nullptr);
    // Without a camera they do nothing rather than fail.
    bare->GetComponent<MainCameraAngle>()->ChangeYForTopStack(30);
    // Called directly instead of through the win event, to reach the damping code itself.
    bare->GetComponent<ChangeCameraSettings>()->IncreaseDampings(TeamColor::Blue);
    bare->GetComponent<ChangeCameraSettings>()->EraseTargets();
    // Time for a tween or a delayed step to run, should one have been started without a camera.
    Seconds(0.6f);
    // One warning for each of the four components; the calls made afterwards add no more.
    EXPECT_EQ(log.CountContaining("no VirtualCamera on its object"), 4);
    for (const auto& c : bare->components()) {
        // A new context per component, so that exactly one error can be expected of each instead
        // of a running total.
        FieldContext context("rig.json");
        context.SetObjectPath("Bare");
        // CheckContent is reached through the concrete types. A component matches one of these
        // four casts, and a type missing from the list would fail below with no errors recorded.
        if (auto* m = dynamic_cast<MainCameraAngle*>(c.get()))
            m->CheckContent(context);
        if (auto* m = dynamic_cast<MidCamAngle*>(c.get()))
            m->CheckContent(context);
        if (auto* m = dynamic_cast<ChangeCameraSettings*>(c.get()))
            m->CheckContent(context);
        if (auto* m = dynamic_cast<ToggleCameraAngle*>(c.get()))
            m->CheckContent(context);
        SCOPED_TRACE(c->TypeName());
        ASSERT_EQ(context.errors().size(), 1u);
        EXPECT_EQ(context.errors()[0].objectPath, "Bare");
        EXPECT_NE(context.errors()[0].message.find("needs a VirtualCamera"), std::string::npos);
    }
}

}  // namespace
