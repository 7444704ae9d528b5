// Camera switching and shake: the switcher's views on a transition request, the trigger volume
// that only the player's character sets off, the shake and its growing strength, the smoothed
// follow rig and the items that turn with the camera.
#include <gtest/gtest.h>

#include "CameraRigFixture.h"
#include "camera/AlignToCamera.h"
#include "camera/CamSwitchTrigger.h"
#include "camera/CameraController.h"
#include "camera/LensorShake.h"
#include "camera/MyCamSwitcher.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Animation.h"
#include "platform/CharacterController.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Physics.h"

namespace {

using vexoEventSystem::EventManager;
using CamStates = MyCamSwitcher::CamStates;

// A controller with one layer that starts in DefaultCam. EndGameCam is a real state here although
// no camera is mapped to it, so a test can tell a refusal by the switcher from a state the
// animator lacks.
std::shared_ptr<const AnimatorController> SwitcherController() {
    AnimatorControllerDesc d;
    AnimatorLayerDesc layer;
    layer.defaultState = "DefaultCam";
    for (const char* state : {"DefaultCam", "TransitionCam", "EndGameCam"})
        layer.states.push_back({state, 1.0f, true, 1.0f, {}});
    d.layers = {layer};
    std::string error;
    auto controller = AnimatorController::Create(d, error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

// The rig of a level: a default and a transition camera, and the switcher whose animator states
// select them through a state map.
class SwitcherTest : public CameraRigFixture {
protected:
    // Without an animator the pointer stays null, so State() must not be called in such a test.
    void Build(bool withAnimator = true) {
        CameraRigFixture::Build([this, withAnimator] {
            normal = &AddCamera("DefaultCam");
            transition = &AddCamera("TransitionCam");
            transition->body.followOffset = {0, 30, -10};
            SceneObject& o = SceneObject::Create("CamSwitcher");
            // The animator and its map are in place before the switcher is added.
            if (withAnimator) {
                animator = &o.AddComponent<Animator>();
                animator->SetController(SwitcherController());
                auto& map = o.AddComponent<CameraStateMap>();
                map.states = {{"DefaultCam", normal}, {"TransitionCam", transition}};
            }
            switcher = &o.AddComponent<MyCamSwitcher>();
        });
        // Lets the animator enter its default state and the brain pick the matching camera before
        // a test looks at either.
        Seconds(0.1f);
    }
    std::string State() const {
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        // The state's name can be a null pointer, which is read as an empty string.
        return info.name ? *info.name : "";
    }

    VirtualCamera* normal = nullptr;
    VirtualCamera* transition = nullptr;
    Animator* animator = nullptr;
    MyCamSwitcher* switcher = nullptr;
};

TEST_F(SwitcherTest, ATransitionRequestShowsTheTransitionCameraAndBack) {
    Build();
    EXPECT_EQ(MyCamSwitcher::Instance.get(), switcher);
    EXPECT_EQ(State(), "DefaultCam");
    EXPECT_EQ(brain->liveCamera(), normal);

    // The animator state changes within the call itself, but the live camera follows only once a
    // frame has run. That is why the state is checked first and a step comes before the check on
    // the brain.
    switcher->SwitchToCam(CamStates::TransitionCam);
    EXPECT_EQ(State(), "TransitionCam");
    Seconds(1.0f / 60.0f);
    EXPECT_EQ(brain->liveCamera(), transition);

    switcher->SwitchToCam(CamStates::TransitionCam);  // asked again: the view stays
    EXPECT_EQ(State(), "TransitionCam");
    switcher->SwitchToCam(CamStates::DefaultCam);
    EXPECT_EQ(State(), "DefaultCam");
    Seconds(1.0f / 60.0f);
    EXPECT_EQ(brain->liveCamera(), normal);
}

TEST_F(SwitcherTest, StatesThatAreNotViewsAreRefusedByName) {
    Build();
    // Starting from the transition view makes a silent fall back to DefaultCam visible; from the
    // default view it would look the same as a refusal.
    switcher->SwitchToCam(CamStates::TransitionCam);
    for (CamStates state : {CamStates::EndGameCam, CamStates::EndGameCamMovedBack,
                            CamStates::EndGameMidCam, CamStates::FailCam}) {
        SCOPED_TRACE(FieldCodec<CamStates>::Dump(state));
        // A new capture for each state, so the counts of 1 cover that state alone.
        LogCapture log;
        switcher->SwitchToCam(state);
        EXPECT_EQ(log.CountContaining("newState"), 1);
        EXPECT_EQ(log.CountContaining(FieldCodec<CamStates>::Dump(state)), 1);
        EXPECT_EQ(State(), "TransitionCam");  // even EndGameCam, which the animator has
    }
}

TEST_F(SwitcherTest, WithoutAnAnimatorItOnlyWarns) {
    Build(/*withAnimator=*/false);
    LogCapture log;
    switcher->SwitchToCam(CamStates::TransitionCam);
    // The whole log is compared, so any further message would fail the test as well.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Animator null -- But how \?\?!!"});
}

TEST_F(SwitcherTest, ASecondSwitcherDestroysItsWholeObject) {
    Build();
    SceneObject& second = SceneObject::Create("SecondSwitcher");
    // A child shows that the duplicate takes its whole object tree with it and not just its own
    // component.
    SceneObject& child = SceneObject::Create("Child", &second);
    second.AddComponent<MyCamSwitcher>();
    EXPECT_FALSE(second.alive());
    EXPECT_FALSE(child.alive());
    EXPECT_EQ(MyCamSwitcher::Instance.get(), switcher);
    // Once the level's switcher has gone with its scene, the next level's registers.
    const int before = switcher->instanceId();
    engine.LoadScene(0);
    engine.Step(0.0);
    ASSERT_TRUE(MyCamSwitcher::Instance);
    EXPECT_NE(MyCamSwitcher::Instance->instanceId(), before);
    EXPECT_EQ(MyCamSwitcher::Instance.get(), switcher);
}

TEST_F(SwitcherTest, TheSwitchersAnimatorMustHaveBothViews) {
    Build();
    std::string error;
    // A valid controller that has only the default state, so the content check has exactly one
    // thing to report.
    AnimatorControllerDesc d;
    d.layers = {{"", "", {{"DefaultCam", 1, true, 1, {}}}, {}}};
    animator->SetController(AnimatorController::Create(d, error));
    FieldContext context("rig.json");
    context.SetObjectPath("CamSwitcher");
    switcher->CheckContent(context);
    ASSERT_EQ(context.errors().size(), 1u);
    // The error is attached to the animator's controller, where the state has to be added, and not
    // to a field of the switcher.
    EXPECT_EQ(context.errors()[0].field, "Animator.controller");
    EXPECT_NE(context.errors()[0].message.find("\"TransitionCam\""), std::string::npos);
}

// A trigger volume on the way, and characters walking into it with their controllers.
class CamSwitchTriggerTest : public SwitcherTest {
protected:
    // The zone measures 4 by 2 by 1 around (0, 1, 5), so it spans x from -2 to 2 and z from 4.5 to
    // 5.5. Walkers starting at x = -1 or x = 1 and z = 0 both pass through it.
    CamSwitchTrigger& AddTrigger(CamStates state) {
        SceneObject& zone = SceneObject::Create("Zone");
        zone.SetPosition({0, 1, 5});
        zone.AddComponent<BoxCollider>().SetIsTrigger(true);
        zone.GetComponent<BoxCollider>()->SetSize({4, 2, 1});
        auto& trigger = zone.AddComponent<CamSwitchTrigger>();
        trigger.camStates = state;
        return trigger;
    }
    // The tag doubles as the object's name, and it is the only thing apart from the lane that
    // tells one walker from another.
    CharacterController& AddWalker(const char* tag, float x) {
        SceneObject& walker = SceneObject::Create(tag);
        walker.SetTag(tag);
        walker.SetPosition({x, 1, 0});
        auto& controller = walker.AddComponent<CharacterController>();
        controller.SetRadius(0.4f);
        controller.SetHeight(1.8f);
        return controller;
    }
    // Walks the controller forward through the zone, one move per frame.
    void WalkThrough(CharacterController& c) {
        for (int i = 0; i < 40; ++i) {
            // 40 moves of 0.25 cover 10 units, from z = 0 to well past the far side of the zone at
            // 5.5.
            c.Move({0, 0, 0.25f});
            // The duration equals the frame length, so this runs exactly one frame and the physics
            // sees each move separately.
            Seconds(1.0f / 50.0f, 1.0 / 50.0);
        }
    }
};

TEST_F(CamSwitchTriggerTest, OnlyThePlayersCharacterSwitchesTheView) {
    Build();
    AddTrigger(CamStates::TransitionCam);
    CharacterController& ai = AddWalker("AI", -1.0f);
    CharacterController& player = AddWalker("Player", 1.0f);
    Seconds(0.1f);
    // The AI goes first, while the view is still the default. After the player has switched it, a
    // wrong reaction to the AI could not be seen.
    WalkThrough(ai);
    // Proves that the AI really crossed the zone; had it been stuck in front, the unchanged view
    // would mean nothing.
    EXPECT_GT(ai.sceneObject().position().z, 6.0f);
    EXPECT_EQ(State(), "DefaultCam");
    WalkThrough(player);
    EXPECT_EQ(State(), "TransitionCam");
}

TEST_F(CamSwitchTriggerTest, ContentRefusesAStateThatIsNotAViewAndAZoneWithoutATrigger) {
    Build();
    // The collider is a proper trigger here, so the state is the only mistake. Below it is the
    // other way round, with a fresh context so that the first error is not counted again.
    CamSwitchTrigger& bad = AddTrigger(CamStates::FailCam);
    FieldContext context("level.json");
    bad.CheckContent(context);
    ASSERT_EQ(context.errors().size(), 1u);
    EXPECT_EQ(context.errors()[0].field, "camStates");
    EXPECT_NE(context.errors()[0].message.find("\"FailCam\" is not a view"), std::string::npos);

    bad.camStates = CamStates::DefaultCam;
    bad.GetComponent<BoxCollider>()->SetIsTrigger(false);
    FieldContext again("level.json");
    bad.CheckContent(again);
    ASSERT_EQ(again.errors().size(), 1u);
    EXPECT_NE(again.errors()[0].message.find("trigger collider"), std::string::npos);
}

// The shake rig: two cameras with a noise profile at rest (gain 0).
class LensorShakeTest : public CameraRigFixture {
protected:
    // The position in the list is the camera's index: 0 for DefaultCam, 1 for TransitionCam. With
    // the gain at 0, a value above it can only come from a shake.
    void Build() {
        CameraRigFixture::Build([this] {
            first = &AddCamera("DefaultCam");
            second = &AddCamera("TransitionCam", 5);
            for (VirtualCamera* c : {first, second}) {
                c->noise.positionAmplitude = {0.3f, 0.3f, 0};
                c->noise.amplitudeGain = 0;
            }
            shake = &SceneObject::Create("Shake").AddComponent<LensorShake>();
            shake->_lensorVirtualCameras = {first, second};
        });
    }
    VirtualCamera* first = nullptr;
    VirtualCamera* second = nullptr;
    LensorShake* shake = nullptr;
};

TEST_F(LensorShakeTest, AShakeLastsItsTimeAndEndsOnTheSecondFrameOfPointFifteen) {
    Build();
    // The event raises the gain at once, without waiting for a frame, and sets the timer to 0.2 s.
    EventManager::Get<CameraShake>()->Execute();
    EXPECT_FLOAT_EQ(first->noise.amplitudeGain, 1.0f);
    EXPECT_FLOAT_EQ(shake->shakeTimer, 0.2f);
    // 0.2 - 0.15 leaves 0.05, so the shake goes on. The next frame takes the timer below zero, and
    // the gain returns to 0.
    engine.RunFrames(1, 0.15);
    EXPECT_FLOAT_EQ(first->noise.amplitudeGain, 1.0f);
    engine.RunFrames(1, 0.15);
    EXPECT_FLOAT_EQ(first->noise.amplitudeGain, 0.0f);
    EXPECT_FLOAT_EQ(second->noise.amplitudeGain, 0.0f);
}

// 20 counted seconds bring the strength from 1 to 2, which is 0.05 a second. At that rate the 5 s
// before the start would add 0.25 and the 10 s after the pause 0.5, so counting either by mistake
// would be noticed.
TEST_F(LensorShakeTest, TheStrengthGrowsFromStartGameUntilPauseGame) {
    Build();
    Seconds(5.0f);  // before the start nothing grows
    EXPECT_FLOAT_EQ(shake->intensity, 1.0f);
    EventManager::Get<StartGame>()->Execute();
    Seconds(20.0f);
    EventManager::Get<PauseGame>()->Execute();
    Seconds(10.0f);  // paused: does not count
    shake->ShakeCamera();
    // The strength is summed up over some 1200 frames, so a little rounding is allowed for.
    EXPECT_NEAR(first->noise.amplitudeGain, 2.0f, 1e-3f);
}

TEST_F(LensorShakeTest, TheStrengthIsResetOnTheCameraCurrentWhenTheTimerRunsOut) {
    Build();
    shake->ShakeCamera();
    // The index changes while the first camera is still shaking. From here on, both a new shake
    // and the reset at the end concern only the second camera.
    shake->ChangeActiveCameraIndex(1);
    shake->ShakeCamera();  // a second shake restarts the timer on the other camera
    EXPECT_FLOAT_EQ(shake->shakeTimer, 0.2f);
    EXPECT_FLOAT_EQ(second->noise.amplitudeGain, 1.0f);
    // Longer than the 0.2 s on the restarted timer.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(second->noise.amplitudeGain, 0.0f);
    EXPECT_FLOAT_EQ(first->noise.amplitudeGain, 1.0f);  // left shaking, as the rule says
}

TEST_F(LensorShakeTest, ABadIndexIsAContentErrorAndLoggedInPlay) {
    Build();
    // Two cameras are listed, so 2 is the first index out of range.
    shake->currentActiveCameraIndex = 2;
    FieldContext context("rig.json");
    shake->CheckContent(context);
    ASSERT_EQ(context.errors().size(), 1u);
    EXPECT_EQ(context.errors()[0].field, "currentActiveCameraIndex");
    LogCapture log;
    shake->ShakeCamera();
    EXPECT_EQ(log.CountContaining("no camera at index 2"), 1);
    // The timer starts even though no camera could be raised; the bad index is logged and does not
    // stop the call.
    EXPECT_FLOAT_EQ(shake->shakeTimer, 0.2f);
}

// The first component keeps the instance, and the newcomer destroys its whole object while it is
// being added.
TEST_F(LensorShakeTest, ASecondShakeDestroysItsWholeObject) {
    Build();
    SceneObject& duplicate = SceneObject::Create("Shake2");
    duplicate.AddComponent<LensorShake>();
    EXPECT_FALSE(duplicate.alive());
    EXPECT_EQ(LensorShake::Instance.get(), shake);
    // The duplicate never subscribed: one shake, one camera raised.
    EventManager::Get<CameraShake>()->Execute();
    EXPECT_FLOAT_EQ(first->noise.amplitudeGain, 1.0f);
}

// Each frame closes followSpeed times the frame time of the remaining gap, at most all of it. The
// goal is the target's position plus the offset.
TEST_F(CameraRigFixture, TheSmoothedFollowRigClosesItsShareOfTheGap) {
    CameraController* rig = nullptr;
    Build([&] {
        SceneObject& o = SceneObject::Create("CameraRig");
        SceneObject& lens = SceneObject::Create("Lens", &o);
        lens.AddComponent<Camera>();
        rig = &o.AddComponent<CameraController>();
        rig->followTarget = target;
        rig->followSpeed = 5;
        rig->offset = {0, 10, -10};
    });
    // The rig finds its camera on a child object, not on its own.
    EXPECT_EQ(rig->MainCamera(), rig->sceneObject().Find("Lens")->GetComponent<Camera>());
    // 5 * 0.1 = 0.5, so the rig goes half of the way from (0, 0, 0) to (0, 10, -10).
    engine.RunFrames(1, 0.1);  // half the gap
    EXPECT_EQ(rig->sceneObject().position(), Vec3(0, 5, -5));
    // 5 * 0.5 = 2.5 is limited to 1; without the limit the rig would shoot past its goal.
    engine.RunFrames(1, 0.5);  // beyond 1 / followSpeed: on the goal
    EXPECT_EQ(rig->sceneObject().position(), Vec3(0, 10, -10));

    target->SetPosition({4, 0, 0});
    rig->SetCanFollow(false);
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(rig->sceneObject().position(), Vec3(0, 10, -10));
    // The start of a level places the rig on its goal at once, (4, 0, 0) + (0, 10, -10), even
    // though following is switched off.
    rig->OnLevelStarted(1);
    EXPECT_EQ(rig->sceneObject().position(), Vec3(4, 10, -10));

    rig->SetCanFollow(true);
    rig->followTarget = nullptr;  // no target: stays
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(rig->sceneObject().position(), Vec3(4, 10, -10));
}

TEST_F(CameraRigFixture, AlignedItemsTurnWithTheMainCamera) {
    AlignToCamera* label = nullptr;
    Build([&] {
        // An offset to the side and above makes the camera look at the target at a slant, so its
        // rotation differs clearly from the identity.
        AddCamera("Cam").body.followOffset = {5, 8, -6};
        label = &SceneObject::Create("Label").AddComponent<AlignToCamera>();
    });
    Seconds(0.1f);
    // The label finds the camera of the object tagged MainCamera by itself; the test never assigns
    // it.
    EXPECT_EQ(label->mainCam.get(), brain->GetComponent<Camera>());
    label->CameraAlignment();
    EXPECT_LT(Quat::Angle(label->sceneObject().rotation(), brain->sceneObject().rotation()), 0.01f);
    // Guards the check before it: if neither object had turned at all, their rotations would agree
    // as well.
    EXPECT_GT(Quat::Angle(label->sceneObject().rotation(), Quat::identity()), 10.0f);
}

}  // namespace
