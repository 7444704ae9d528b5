// A track's phases and its laid extent: where the cart may roll and lay from, where the next rail
// lands, the growth of two portions per landing and the phase switch it starts, entering the
// next phase, and the camera heading sent for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart/SplineCoupleHandler.h"
#include "cart/SplineTransitionsHandler.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Engine.h"
#include "platform/PathMesh.h"
#include "platform/SplinePath.h"

namespace {

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

// Fixture with one track in a real engine scene and a listener that records the camera headings
// raised. Each test calls Build first, since handler stays null until the scene is loaded.
class SplineCoupleHandlerTest : public ::testing::Test {
protected:
    // Two straight phases of 20 m (ghost meshes of 25 pieces), 20 portions each, the laid track
    // at 0.1; phase 2 turns the camera to 90 degrees.
    void Build(TeamColor team = TeamColor::Blue, int portions = 20, double laidTo = 0.1) {
        // The builder lambda runs when LoadScene(0) is called below; that is where handler gets
        // its value.
        engine.SetBuildList({{"Track", [this, team, portions, laidTo] {
                                  SceneObject& root = SceneObject::Create("Track");
                                  handler = &root.AddComponent<SplineCoupleHandler>();
                                  handler->teamColor = team;
                                  handler->minPercentageForCart = 0.05f;
                                  handler->maxPercentageForCart = 0.8f;
                                  for (int i = 0; i < 2; ++i) {
                                      // The phases lie 30 m apart along z: phase 1 covers z 0 to
                                      // 20 and phase 2 covers 30 to 50, so a sample's z tells
                                      // which phase it came from.
                                      const float z = 30.0f * static_cast<float>(i);
                                      PhaseSplines phase;
                                      phase.name = "Phase" + std::to_string(i + 1);
                                      // Ghost and laid meshes share the boundary laidTo: the ghost
                                      // shows from there to 1, the laid track from 0 up to it.
                                      // Growing one has to shrink the other by the same amount.
                                      phase.transparentSpline =
                                          &Path(root, "Ghost", z, laidTo, 1);
                                      phase.coloredSpline = &Path(root, "Laid", z, 0, laidTo);
                                      phase.splineRailCount = portions;
                                      phase.newCameraDegree = 45.0f * static_cast<float>(i + 1);
                                      handler->phaseSplines.push_back(phase);
                                      handler->phaseTransitionSplines.push_back(
                                          &Path(root, "Transition", z + 20, 0, 1));
                                  }
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        // Subscribed after the load and the first frame, so headings holds only what the test
        // itself causes.
        EventManager::Get<SetCameraDegrees>()->AddListener(
            Handler<float>(this, &SplineCoupleHandlerTest::OnCameraDegrees));
    }
    void TearDown() override {
        // The event outlives the fixture, so a handler left registered would point to a destroyed
        // object when a later test raises the event.
        EventManager::Get<SetCameraDegrees>()->RemoveListener(
            Handler<float>(this, &SplineCoupleHandlerTest::OnCameraDegrees));
    }

    SplinePath& Path(SceneObject& root, const char* name, float z, double from, double to) {
        SceneObject& o = SceneObject::Create(name, &root);
        o.SetPosition({0, 0, z});
        SplinePath& path = o.AddComponent<SplinePath>();
        // The points are relative to the object, so the same 20 m line serves every path and
        // SetPosition alone places it.
        path.SetPoints({{0, 0, 0}, {0, 0, 20}});
        PathMesh& mesh = o.AddComponent<PathMesh>();
        mesh.AddChannel(PathMeshChannel::RailTrack(25));
        mesh.SetClipRange(from, to);
        return path;
    }
    void OnCameraDegrees(float degrees) { headings.push_back(degrees); }

    Engine engine;
    SplineCoupleHandler* handler = nullptr;
    std::vector<float> headings;
};

TEST_F(SplineCoupleHandlerTest, LimitsFollowTheEndOfTheLaidTrack) {
    Build();
    struct Case {
        double end;
        // A portion is 1/20 = 0.05. From 0.5 the cart limit is 0.5 - 0.15 = 0.35; from 0.99 it
        // would be 0.84 and is capped at 0.8. There is no lower clamp: an end of 0.1 gives -0.05.
        float maxCart;   // end - 3 portions, or maxPercentageForCart
        float railSet;   // end - 7 portions
        // 0.75 portion is 0.0375, so 0.5 gives 0.5375, while 0.99 would give 1.0275 and is held at
        // 1.
        double landing;  // end + 0.75 portion, at most 1
    };
    for (const Case c : {Case{0.1, 0.1f - 0.15f, 0.1f - 0.35f, 0.1375},
                         Case{0.5, 0.35f, 0.15f, 0.5375},
                         Case{0.99, 0.8f, 0.64f, 1.0}}) {
        SCOPED_TRACE(c.end);
        // Only the coloured mesh's end is moved, without a landing, so the limits have to be
        // derived from that end.
        handler->coloredMesh()->SetClipTo(c.end);
        EXPECT_NEAR(handler->GetMaxPercentageOfSpline(), c.maxCart, 1e-6);
        EXPECT_NEAR(handler->GetRailSetPercentage(), c.railSet, 1e-6);
        const PathSample landing = handler->NextRailPositionOnSpline();
        EXPECT_NEAR(landing.percent, c.landing, 1e-6);
        EXPECT_NEAR(landing.position.z, static_cast<float>(20.0 * c.landing), 1e-3);
    }
    // The length is the 25 pieces given to RailTrack, not the 20 m between the path's points.
    EXPECT_FLOAT_EQ(handler->GetCurrentSplineLength(), 25.0f);
    // minPercentageForCart 0.05 of 20 m is 1 m.
    EXPECT_NEAR(handler->GetCurrentMinSampleOfSpline().position.z, 1.0f, 1e-4f);
}

TEST_F(SplineCoupleHandlerTest, EachLandingLaysTwoPortionsAndTheNinthStartsThePhaseSwitch) {
    Build();
    SceneObject& cart = SceneObject::Create("Cart");
    SplineTransitionsHandler& switcher = cart.AddComponent<SplineTransitionsHandler>();
    // Linked before the first landing, because the landing that completes the phase is what calls
    // on the switcher.
    handler->splineTransitionsHandler = &switcher;
    for (int landing = 1; landing <= 8; ++landing) {
        handler->IncreaseColoredSplineExtendsByOneRail();
        EXPECT_NEAR(handler->coloredMesh()->clipTo(), 0.1 + 0.1 * landing, 1e-6);
        EXPECT_NEAR(handler->ghostMesh()->clipFrom(), 0.1 + 0.1 * landing, 1e-6);
    }
    // Eight landings reach 0.1 + 8 x 0.1 = 0.9, which leaves exactly one landing of two portions.
    EXPECT_FALSE(handler->IsSplineRailsAllSet());
    EXPECT_FALSE(switcher.transitioning());
    handler->IncreaseColoredSplineExtendsByOneRail();
    EXPECT_DOUBLE_EQ(handler->coloredMesh()->clipTo(), 1.0);
    EXPECT_TRUE(handler->IsSplineRailsAllSet());
    // No frame runs between the landing and this check, so the switch must start inside the
    // landing call itself.
    EXPECT_TRUE(switcher.transitioning());
    // Further landings on the complete phase change nothing and do not fail.
    handler->IncreaseColoredSplineExtendsByOneRail();
    EXPECT_DOUBLE_EQ(handler->coloredMesh()->clipTo(), 1.0);
}

TEST_F(SplineCoupleHandlerTest, LandingsThatAddUpToTheEndCompleteThePhase) {
    // 50 portions laid from 0.15: the 21st landing ends at 0.99 less what the single-precision
    // portions lose on the way, and the phase is done, not 99 % laid.
    Build(TeamColor::Blue, 50, 0.15);
    // A portion is 0.02 here and a landing 0.04, so twenty landings end near 0.15 + 0.8 = 0.95.
    for (int landing = 1; landing <= 20; ++landing)
        handler->IncreaseColoredSplineExtendsByOneRail();
    EXPECT_FALSE(handler->IsSplineRailsAllSet());
    // The remaining 0.05 is about two and a half portions; only whole ones are counted.
    EXPECT_EQ(handler->PortionsLeftToLay(), 2);
    handler->IncreaseColoredSplineExtendsByOneRail();
    // The half portion left at about 0.99 can never be laid by itself, so completion needs a
    // tolerance rather than a comparison with 1.
    EXPECT_TRUE(handler->IsSplineRailsAllSet());
    EXPECT_EQ(handler->PortionsLeftToLay(), 0);
}

TEST_F(SplineCoupleHandlerTest, ACompletePhaseWithoutASwitcherJustStaysComplete) {
    Build();
    // Nine landings complete the phase; the other three land on a full track with no switcher set.
    for (int landing = 0; landing < 12; ++landing)
        handler->IncreaseColoredSplineExtendsByOneRail();
    EXPECT_TRUE(handler->IsSplineRailsAllSet());
    // Laying alone never advances the phase number; that takes PhaseSplineTransitionActions.
    EXPECT_EQ(handler->GetCurrentPhaseNo(), 1);
}

TEST_F(SplineCoupleHandlerTest, PhasesFollowInOrderAndTheLastStaysCurrent) {
    Build();
    EXPECT_EQ(handler->GetCurrentPhaseNo(), 1);
    EXPECT_FALSE(handler->IsAtLastPhase());
    EXPECT_EQ(handler->GetCurrentSpline(), handler->phaseSplines[0].transparentSpline.get());

    // Called directly, without a switcher, to test the phase change apart from the cart's roll.
    handler->PhaseSplineTransitionActions();
    EXPECT_EQ(handler->GetCurrentPhaseNo(), 2);
    EXPECT_TRUE(handler->IsAtLastPhase());
    EXPECT_EQ(handler->GetCurrentSpline(), handler->phaseSplines[1].transparentSpline.get());
    EXPECT_EQ(handler->coloredSpline(), handler->phaseSplines[1].coloredSpline.get());
    // Phase 2 starts at z 30, and 0.05 of its 20 m adds 1.
    EXPECT_NEAR(handler->GetCurrentMinSampleOfSpline().position.z, 31.0f, 1e-4f);

    // Growth goes to the current phase only.
    handler->IncreaseColoredSplineExtendsByOneRail();
    // Phase 2 has its own laid start of 0.1, so one landing brings it to 0.2 whatever was laid in
    // phase 1.
    EXPECT_NEAR(handler->coloredMesh()->clipTo(), 0.2, 1e-6);
    const auto* firstLaid =
        handler->phaseSplines[0].coloredSpline->sceneObject().GetComponent<PathMesh>();
    EXPECT_NEAR(firstLaid->clipTo(), 0.1, 1e-6);

    handler->PhaseSplineTransitionActions();  // no third phase: the paths stay
    // The number counts on past the last phase while the paths stay, so it cannot be used
    // unchecked as an index into phaseSplines.
    EXPECT_EQ(handler->GetCurrentPhaseNo(), 3);
    EXPECT_EQ(handler->GetCurrentSpline(), handler->phaseSplines[1].transparentSpline.get());
}

TEST_F(SplineCoupleHandlerTest, OnlyThePlayersTrackSendsTheNextPhasesHeading) {
    Build(TeamColor::Blue);
    handler->SetCameraDegreesForNextPhase();
    EXPECT_EQ(headings, std::vector<float>{90.0f});  // phase 2's, never phase 1's
    handler->PhaseSplineTransitionActions();
    handler->SetCameraDegreesForNextPhase();  // no phase after the last
    // Still one entry: neither entering phase 2 nor asking again on the last phase raised the
    // event.
    EXPECT_EQ(headings, std::vector<float>{90.0f});
}

TEST_F(SplineCoupleHandlerTest, AComputerTrackSendsNoHeading) {
    // Phase 2 has the same 90 degree heading as in the Blue test; only the team differs, so the
    // team alone must stop the event.
    Build(TeamColor::Red);
    handler->SetCameraDegreesForNextPhase();
    EXPECT_TRUE(headings.empty());
}

}  // namespace
