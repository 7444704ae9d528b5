// Phase transitions and the finish: a laid phase sends the cart along its transition path, the
// events follow in their order, the next phase starts at 0.1; the first cart past its last
// transition wins, and nobody after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TrackFixture.h"
#include "camera/MyCamSwitcher.h"
#include "cart/SplineTransitionsHandler.h"
#include "game/GameManager.h"
#include "platform/Animation.h"
#include "platform/UI.h"
#include "ui/GamePanel.h"
#include "ui/UIManager.h"

namespace {

class Transitions : public TrackFixture {
protected:
    void LoadTransitionYards(std::vector<TeamColor> teams,
                             const std::function<void()>& extra = {}) {
        Load([this, teams, extra] {
            if (extra)
                extra();
            FieldContext quiet;
            for (GameDataManager* data : FindObjectsOfType<GameDataManager>())
                FieldsOf<GameDataManager>().Read(data, FieldNode(CartTuning()), quiet);
            SceneObject::Create("Managers").AddComponent<GameManager>();
            float x = 0;
            for (TeamColor team : teams) {
                CartRig rig = AddYard(team, x, PeopleState::BothAttachedAndPushing);
                rig.follower->followSpeed = 12.0f;
                rig.object->AddComponent<SplineTransitionsHandler>();
                rigs.push_back(rig);
                x += 12;
            }
        });
        engine.RunFrames(1);
        for (CartRig& rig : rigs)
            switchers.push_back(rig.object->GetComponent<SplineTransitionsHandler>());
    }

    // Lays the current phase to its end, as landing rails do.
    void LayPhase(CartRig& rig) {
        const int phase = rig.track->GetCurrentPhaseNo();
        for (int i = 0; i < 60 && LaidEnd(rig) < 0.99; ++i)
            rig.track->IncreaseColoredSplineExtendsByOneRail();
        ASSERT_GE(LaidEnd(rig), 0.99);
        ASSERT_EQ(rig.track->GetCurrentPhaseNo(), phase);
    }

    // Frames until the switcher is idle again in the next phase (at most 20 s).
    void RunUntilNextPhase(size_t i, int phase) {
        for (int f = 0; f < 1200; ++f) {
            engine.RunFrames(1);
            if (!switchers[i]->transitioning() && rigs[i].track->GetCurrentPhaseNo() == phase)
                return;
        }
        FAIL() << "phase " << phase << " never started";
    }

    // Index of the first raise of `name` with `payload` in the log, or -1.
    int IndexOf(const std::string& name, const std::string& payload = "*") const {
        for (size_t i = 0; i < log.events.size(); ++i) {
            const RaisedEvent& e = log.events[i];
            if (e.name == name && (payload == "*" || e.payload == payload))
                return static_cast<int>(i);
        }
        return -1;
    }

    EventLog log{engine};
    std::vector<SplineTransitionsHandler*> switchers;
};

TEST_F(Transitions, ALaidPhaseRollsTheCartToTheNextPhaseWithTheEventsInOrder) {
    LoadTransitionYards({TeamColor::Blue});
    CartRig& blue = rigs[0];
    ASSERT_EQ(blue.track->splineTransitionsHandler.get(), switchers[0]);
    blue.track->phaseSplines[1].newCameraDegree = 30.0f;
    LayPhase(blue);
    ASSERT_TRUE(switchers[0]->transitioning());
    EXPECT_TRUE(blue.movement->onPhaseTransition());
    EXPECT_TRUE(blue.follower->follow);
    EXPECT_EQ(log.Count("BlueTeamTransitioned", "2"), 1);

    // Laying more rails on the finished phase starts nothing new.
    blue.track->IncreaseColoredSplineExtendsByOneRail();
    EXPECT_EQ(log.Count("BlueTeamTransitioned"), 1);

    // Along the transition path: the follower has left the phase's ghost.
    SplinePath* ghost1 = blue.track->GetCurrentSpline();
    SplinePath* transition1 = blue.track->phaseTransitionSplines[0].get();
    for (int f = 0; f < 600 && blue.follower->spline.get() != transition1; ++f)
        engine.RunFrames(1);
    ASSERT_EQ(blue.follower->spline.get(), transition1);
    EXPECT_EQ(log.Count("PhaseReached"), 0);

    for (int f = 0; f < 600 && log.Count("PhaseReached") == 0; ++f)
        engine.RunFrames(1);
    const int reachedFrame = engine.frameCount();
    const std::vector<int> order = {
        IndexOf("BlueTeamTransitioned", "2"), IndexOf("CartExited", "Blue,true"),
        IndexOf("SetCameraDegrees"),          IndexOf("ResetSpeedForTeam", "Blue"),
        IndexOf("PhaseReached", "2,Blue"),    IndexOf("BlueTeamCantEnterCart")};
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_GE(order[i], 0) << i;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << i;
        }
    }
    EXPECT_EQ(log.events[static_cast<size_t>(IndexOf("SetCameraDegrees"))].payload,
              std::to_string(30.0f));
    EXPECT_EQ(log.events[static_cast<size_t>(IndexOf("BlueTeamCantEnterCart"))].payload,
              std::to_string(1.15f));
    EXPECT_EQ(log.Count("GameFinishedATeamWon"), 0);

    // EnterCartDuration x 1.1 (0.33 s) later the cart stands at 0.1 of phase 2's ghost.
    RunUntilNextPhase(0, 2);
    const float waited = static_cast<float>(engine.frameCount() - reachedFrame) / 60.0f;
    EXPECT_NEAR(waited, 0.33f, 0.05f);
    EXPECT_NE(blue.follower->spline.get(), ghost1);
    EXPECT_EQ(blue.follower->spline.get(), blue.track->GetCurrentSpline());
    EXPECT_NEAR(blue.follower->percent(), 0.1, 1e-9);
    EXPECT_FALSE(blue.follower->follow);
    EXPECT_FALSE(blue.movement->onPhaseTransition());
}

TEST_F(Transitions, TheFirstCartPastItsLastPhaseWinsAndALaterOneRaisesNoSecondWin) {
    LoadTransitionYards({TeamColor::Red, TeamColor::Blue});
    CartRig& red = rigs[0];
    CartRig& blue = rigs[1];
    for (int phase = 1; phase <= 2; ++phase) {
        LayPhase(red);
        LayPhase(blue);
        RunUntilNextPhase(0, phase + 1);
        RunUntilNextPhase(1, phase + 1);
    }
    EXPECT_EQ(log.Count("PhaseReached", "3,Red"), 1);
    EXPECT_EQ(log.Count("PhaseReached", "3,Blue"), 1);

    // Red gets there first; Blue a moment later.
    LayPhase(red);
    Seconds(1.0f);
    LayPhase(blue);
    for (int f = 0; f < 1200 && log.Count("GameFinishedATeamWon") == 0; ++f)
        engine.RunFrames(1);
    ASSERT_EQ(log.Count("GameFinishedATeamWon", "Red"), 1);
    EXPECT_EQ(GameManager::Instance->State(), GameState::GameFinished);
    const int cantEnterBefore = log.Count("BlueTeamCantEnterCart");
    Seconds(6.0f);
    EXPECT_EQ(log.Count("GameFinishedATeamWon"), 1);
    // The late Blue cart still keeps its crew out for a moment, and never enters a phase 4.
    EXPECT_EQ(log.Count("BlueTeamCantEnterCart"), cantEnterBefore + 1);
    EXPECT_EQ(log.Count("PhaseReached", "4,Blue"), 0);
    EXPECT_EQ(log.Count("PhaseReached", "4,Red"), 0);
    // After the finish the speed model stays off.
    EXPECT_TRUE(switchers[0]->transitioning());
    EXPECT_TRUE(red.movement->onPhaseTransition());
}

TEST_F(Transitions, AComputerCartsTransitionLeavesTheBlueOnlyEventsAlone) {
    LoadTransitionYards({TeamColor::Green});
    LayPhase(rigs[0]);
    RunUntilNextPhase(0, 2);
    EXPECT_EQ(log.Count("BlueTeamTransitioned"), 0);
    EXPECT_EQ(log.Count("SetCameraDegrees"), 0);
    EXPECT_EQ(log.Count("BlueTeamCantEnterCart"), 0);
    EXPECT_EQ(log.Count("CartExited"), 0);
    EXPECT_EQ(log.Count("AILeaveCart", "Green"), 1);
    EXPECT_EQ(log.Count("PhaseReached", "2,Green"), 1);
}

// What the player sees of a transition: the player's cart switches to the transition camera and
// hides the HUD's cart slider for the roll, and back to the race camera when the next phase
// begins; a rival's transition touches neither, except that whoever reaches the finish brings
// the race camera back.
class TransitionViews : public Transitions {
protected:
    void Load(std::vector<TeamColor> teams) {
        LoadTransitionYards(teams, [this] {
            SceneObject& cams = SceneObject::Create("CamSwitcher");
            animator = &cams.AddComponent<Animator>();
            AnimatorControllerDesc d;
            AnimatorLayerDesc layer;
            layer.defaultState = "DefaultCam";
            for (const char* state : {"DefaultCam", "TransitionCam"})
                layer.states.push_back({state, 1.0f, true, 1.0f, {}});
            d.layers = {layer};
            std::string error;
            animator->SetController(AnimatorController::Create(d, error));
            cams.AddComponent<MyCamSwitcher>();
            SceneObject& canvas = SceneObject::Create("Canvas");
            canvas.AddComponent<Canvas>();
            SceneObject& hud = SceneObject::Create("Hud", &canvas);
            hud.AddComponent<RectTransform>();
            GamePanel& panel = hud.AddComponent<GamePanel>();
            panel.panelType = Panel::Type::Game;
            slider = &SceneObject::Create("CartJoystick", &hud);
            slider->AddComponent<RectTransform>();
            SceneObject& knob = SceneObject::Create("Knob", slider);
            panel.cartJoystick = slider;
            panel.joystickFront = &knob.AddComponent<RectTransform>();
            slider->SetActive(false);
            SceneObject::Create("UI").AddComponent<UIManager>().gamePanel = &panel;
        });
    }
    std::string Camera() const {
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        return info.name ? *info.name : "";
    }
    // The Blue crew rides: the HUD shows the slider.
    void BlueRides() {
        EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
        ASSERT_TRUE(slider->activeSelf());
    }

    Animator* animator = nullptr;
    SceneObject* slider = nullptr;
};

TEST_F(TransitionViews, ThePlayersTransitionShowsItsCameraAndHidesTheSliderForTheRollOnly) {
    struct Case {
        TeamColor team;
        const char* cameraDuringRoll;
        bool sliderDuringRoll;
    };
    const Case cases[] = {{TeamColor::Blue, "TransitionCam", false},
                          {TeamColor::Green, "DefaultCam", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.team));
        rigs.clear();
        switchers.clear();
        Load({c.team});
        log.events.clear();
        BlueRides();
        ASSERT_EQ(Camera(), "DefaultCam");
        LayPhase(rigs[0]);
        int rollFrames = 0;
        for (int f = 0; f < 1200 && log.Count("PhaseReached") == 0; ++f) {
            ASSERT_EQ(Camera(), c.cameraDuringRoll) << "frame " << f;
            ASSERT_EQ(slider->activeSelf(), c.sliderDuringRoll) << "frame " << f;
            engine.RunFrames(1);
            ++rollFrames;
        }
        ASSERT_GT(rollFrames, 30) << "a roll of some length was watched";
        EXPECT_EQ(Camera(), "DefaultCam") << "the next phase is raced with the race camera";
        RunUntilNextPhase(0, 2);
        EXPECT_EQ(Camera(), "DefaultCam");
    }
}

TEST_F(TransitionViews, WhoeverReachesTheFinishBringsTheRaceCameraBack) {
    Load({TeamColor::Green});
    for (int phase = 1; phase <= 2; ++phase) {
        LayPhase(rigs[0]);
        RunUntilNextPhase(0, phase + 1);
    }
    // The player's cart is on its own transition.
    MyCamSwitcher::Instance->SwitchToCam(MyCamSwitcher::CamStates::TransitionCam);
    LayPhase(rigs[0]);
    for (int f = 0; f < 1200 && log.Count("GameFinishedATeamWon") == 0; ++f) {
        ASSERT_EQ(Camera(), "TransitionCam") << "frame " << f;
        engine.RunFrames(1);
    }
    ASSERT_EQ(log.Count("GameFinishedATeamWon", "Green"), 1);
    EXPECT_EQ(Camera(), "DefaultCam");
}

}  // namespace
