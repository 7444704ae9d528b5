#pragma once
// One team's track: its phases, each a ghost path (what is still to be built, the path the cart
// runs on) and a coloured path (the laid track) over the same course, and the transition paths
// between them. Turns each landed rail into two portions of laid track, tells the cart how far it
// may roll and from where it lays rails, and starts the phase switch when a phase is laid.
// Sits on the track's root, an ancestor of all its paths.
//
// The two paths of a phase share their parametrisation: a percent read on one is used on the
// other. The laid extent is the meshes' clip range: the coloured mesh shows up to its clip end,
// the ghost from its clip start; the scene gives the starting values, the code only adds to them.

#include <string>
#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/PathMesh.h"
#include "platform/SceneGraph.h"
#include "platform/SplinePath.h"

class SplineTransitionsHandler;

// One phase of a track, in order of play.
struct PhaseSplines {
    // For the designer only.
    std::string name;
    // The ghost outline; the cart's follower runs on it during the phase.
    Ref<SplinePath> transparentSpline;
    // The laid track; rails land on it.
    Ref<SplinePath> coloredSpline;
    // Portions the phase is divided into; a landed rail lays two.
    int splineRailCount = 1;
    // Camera heading (yaw) sent when the player's cart enters this phase; unused for the first.
    float newCameraDegree = 0.0f;

    TL_RECORD_FIELDS(PhaseSplines, t) {
        t.Field("name", &PhaseSplines::name);
        t.Field("transparentSpline", &PhaseSplines::transparentSpline);
        t.Field("coloredSpline", &PhaseSplines::coloredSpline);
        t.Field("splineRailCount", &PhaseSplines::splineRailCount).Min(1);
        t.Field("newCameraDegree", &PhaseSplines::newCameraDegree).Angle();
    }
};

class SplineCoupleHandler : public Component {
    TL_COMPONENT(SplineCoupleHandler)

    // --- designer-set
    TeamColor teamColor = TeamColor::Blue;
    // The cart stands between these percents of a phase path. The lowest must stay below the
    // 0.11 at which a roll-back ends, or a cart rolling back would never get there.
    float minPercentageForCart = 0.0f;
    float maxPercentageForCart = 1.0f;
    // Portions the cart's reference point stays behind the end of the laid track ...
    int cartPivotOffsetRailCount = 3;
    // ... and further portions behind that, from where it lays rails.
    int startSettingRailsOffsetRailCount = 4;
    // Entry i - 1 follows phase i; the last one leads to the finish.
    std::vector<Ref<SplinePath>> phaseTransitionSplines;
    std::vector<PhaseSplines> phaseSplines;

    // --- set by the cart's phase switcher when it first runs
    Ref<SplineTransitionsHandler> splineTransitionsHandler;

    // --- phases
    // Enters the next phase: its paths and meshes become current. Done once when first run.
    void PhaseSplineTransitionActions();
    int GetCurrentPhaseNo() const { return _currentPhase; }
    bool IsAtLastPhase() const;
    SplinePath* GetCurrentSpline() const { return _transparentSpline.get(); }
    // The phase's length in track units (its ghost mesh's repetition count), for the cart speed.
    float GetCurrentSplineLength() const;
    // The ghost path at minPercentageForCart: where the crew of the player's cart gets off.
    PathSample GetCurrentMinSampleOfSpline() const;

    // --- the laid track and the cart
    // How far the cart may roll: cartPivotOffsetRailCount portions behind the end of the laid
    // track, or maxPercentageForCart if lower.
    float GetMaxPercentageOfSpline() const;
    // From where the cart lays rails.
    float GetRailSetPercentage() const;
    bool IsSplineRailsAllSet() const;
    // Portions of the current phase still to lay before it counts as complete.
    int PortionsLeftToLay() const;
    // Where the next rail lands: 0.75 portion beyond the end of the laid track, at most the end.
    PathSample NextRailPositionOnSpline() const;
    // A rail landed: the laid track grows, and the ghost shrinks, by two portions.
    void IncreaseColoredSplineExtendsByOneRail();
    // Raises SetCameraDegrees with the next phase's heading, on the player's track only.
    void SetCameraDegreesForNextPhase();

    // --- for tools and tests
    PathMesh* ghostMesh() const { return _transparentMesh.get(); }
    PathMesh* coloredMesh() const { return _coloredMesh.get(); }
    SplinePath* coloredSpline() const { return _coloredSpline.get(); }
    float currentOneRailPortion() const { return _currentOneRailPortion; }

    // Below this the cart's roll-back never ends.
    static constexpr float kRollBackEndPercentage = 0.11f;
    // Ghost and laid paths of a phase may differ by this much (metres) and still share percents.
    static constexpr float kParametrisationTolerance = 0.01f;

    TL_FIELDS(SplineCoupleHandler, t) {
        t.Field("teamColor", &SplineCoupleHandler::teamColor);
        t.Field("minPercentageForCart", &SplineCoupleHandler::minPercentageForCart).Range(0, 1);
        t.Field("maxPercentageForCart", &SplineCoupleHandler::maxPercentageForCart).Range(0, 1);
        t.Field("cartPivotOffsetRailCount", &SplineCoupleHandler::cartPivotOffsetRailCount).Min(0);
        t.Field("startSettingRailsOffsetRailCount",
                &SplineCoupleHandler::startSettingRailsOffsetRailCount)
            .Min(0);
        t.Field("phaseTransitionSplines", &SplineCoupleHandler::phaseTransitionSplines);
        t.Field("phaseSplines", &SplineCoupleHandler::phaseSplines);
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnFirstRun() override;

private:
    int _currentPhase = 0;
    int _currentSplineRailCount = 1;
    float _currentOneRailPortion = 1.0f;
    // The current ghost mesh's repetition count: the phase's length in track units (not a count
    // of phases).
    int _currentPhaseCount = 1;
    Ref<SplinePath> _transparentSpline;
    Ref<SplinePath> _coloredSpline;
    Ref<PathMesh> _transparentMesh;
    Ref<PathMesh> _coloredMesh;
};
