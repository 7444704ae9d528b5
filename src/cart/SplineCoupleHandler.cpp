/*
 * Keeps the figures of the phase a track is on and derives from them how far the cart may go,
 * where the next rail lands and when the phase is complete. The laid track is stored nowhere but
 * in the coloured mesh's clip end, a fraction of the path, and the limits are worked out from it
 * at each call in portions of one rail. A landing moves that clip on, and reaching the completion
 * mark hands the transition path to the phase switcher. PhaseSplineTransitionActions has to load a
 * phase before the queries have anything to read; OnFirstRun does so for the first.
 */
#include "cart/SplineCoupleHandler.h"

#include "cart/SplineTransitionsHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "events/EventManager.h"
#include "events/GameEvents.h"

using vexoEventSystem::EventManager;

namespace {

PathMesh* MeshOf(SplinePath* path) {
    return path ? path->sceneObject().GetComponentInChildren<PathMesh>(true) : nullptr;
}

}  // namespace

void SplineCoupleHandler::OnFirstRun() {
    PhaseSplineTransitionActions();
}

// On entry _currentPhase is the index of the entry to load; afterwards it is one higher, so it
// counts phases from 1 and, used as an index, names the next one. Past the last entry the number
// still rises, but the paths, meshes and counts of the last phase stay in place.
void SplineCoupleHandler::PhaseSplineTransitionActions() {
    const int k = _currentPhase;
    _currentPhase = k + 1;
    if (static_cast<int>(phaseSplines.size()) < k + 1)
        return;
    const PhaseSplines& entry = phaseSplines[static_cast<size_t>(k)];
    _transparentSpline = entry.transparentSpline;
    _transparentMesh = MeshOf(entry.transparentSpline.get());
    _coloredSpline = entry.coloredSpline;
    _coloredMesh = MeshOf(entry.coloredSpline.get());
    // Content checks hold both counts at 1 or more; a handler built in code may not have been
    // checked, so a count below 1 reads as 1 rather than dividing by zero.
    _currentPhaseCount = std::max(1, _transparentMesh ? _transparentMesh->repetitionCount(0) : 1);
    _currentSplineRailCount = std::max(1, entry.splineRailCount);
    // One rail's share of the path: 50 rails give 0.02.
    _currentOneRailPortion = 1.0f / static_cast<float>(_currentSplineRailCount);
}

// With three entries this is false in phase 2 (3 < 3) and true in phase 3 (3 < 4).
bool SplineCoupleHandler::IsAtLastPhase() const {
    return static_cast<int>(phaseSplines.size()) < _currentPhase + 1;
}

// Measured in repetitions of the transparent mesh, not in world units.
float SplineCoupleHandler::GetCurrentSplineLength() const {
    return static_cast<float>(_currentPhaseCount);
}

PathSample SplineCoupleHandler::GetCurrentMinSampleOfSpline() const {
    if (SplinePath* path = _transparentSpline.get())
        return path->Evaluate(minPercentageForCart);
    return PathSample{};
}

namespace {
float LaidEnd(const PathMesh* colored) {
    return colored ? static_cast<float>(colored->clipTo()) : 0.0f;
}
// The laid clip at which a phase counts as complete (single-precision 0.99, compared as a double),
// less what the single-precision portions lose when they add up: 21 landings of 2/50 from 0.15
// end at 0.98999998, which must count as 0.99.
constexpr double kPhaseLaidAt = static_cast<double>(0.99f) - 1e-6;
}  // namespace

// With 50 rails, a pivot offset of 3 and track laid to 0.5, the cart may go to 0.5 - 0.06 = 0.44.
// Only the upper side is limited: with little track laid the result can fall below
// minPercentageForCart, even below 0.
float SplineCoupleHandler::GetMaxPercentageOfSpline() const {
    const float end = LaidEnd(_coloredMesh.get());
    return std::min(end - _currentOneRailPortion * static_cast<float>(cartPivotOffsetRailCount),
                    maxPercentageForCart);
}

// Lies startSettingRailsOffsetRailCount portions behind the cart's uncapped limit, so laying can
// begin before the cart is stopped by the end of the track. In the example of 0.44 above, an
// offset of 2 gives 0.40.
float SplineCoupleHandler::GetRailSetPercentage() const {
    const float end = LaidEnd(_coloredMesh.get());
    return end - _currentOneRailPortion * static_cast<float>(cartPivotOffsetRailCount) -
           _currentOneRailPortion * static_cast<float>(startSettingRailsOffsetRailCount);
}

bool SplineCoupleHandler::IsSplineRailsAllSet() const {
    const PathMesh* colored = _coloredMesh.get();
    return colored != nullptr && colored->clipTo() >= kPhaseLaidAt;
}

// Counts portions, not landings, and a landing lays two. From 0.15 with portions of 0.02, just
// under 0.84 is left, which rounds up to 42 portions or 21 landings. The floor of 1e-4 keeps the
// division finite if the portion is 0.
int SplineCoupleHandler::PortionsLeftToLay() const {
    const PathMesh* colored = _coloredMesh.get();
    if (colored == nullptr)
        return 0;
    const double left = std::max(0.0, kPhaseLaidAt - colored->clipTo());
    const double portion = std::max(1e-4, static_cast<double>(_currentOneRailPortion));
    return static_cast<int>(std::ceil(left / portion));
}

PathSample SplineCoupleHandler::NextRailPositionOnSpline() const {
    const float end = LaidEnd(_coloredMesh.get());
    // Three quarters of a portion past the laid end: 0.515 for an end of 0.5 and portions of 0.02.
    // The cap keeps the last rails on the path.
    const double at = std::min(static_cast<double>(_currentOneRailPortion * 0.75f + end), 1.0);
    if (SplinePath* path = _coloredSpline.get())
        return path->Evaluate(at);
    return PathSample{};
}

void SplineCoupleHandler::IncreaseColoredSplineExtendsByOneRail() {
    // Both clips move by the same step, so the ghost track disappears exactly as far as the
    // coloured one grows.
    const double step = 2.0 * static_cast<double>(_currentOneRailPortion);
    if (PathMesh* ghost = _transparentMesh.get())
        ghost->SetClipFrom(ghost->clipFrom() + step);
    PathMesh* colored = _coloredMesh.get();
    if (colored == nullptr)
        return;
    colored->SetClipTo(colored->clipTo() + step);
    if (!IsSplineRailsAllSet())
        return;
    // _currentPhase counts from 1, so the path after phase 1 is entry 0. A missing entry passes
    // null to the switcher.
    const size_t transition = static_cast<size_t>(std::max(0, _currentPhase - 1));
    SplinePath* next = transition < phaseTransitionSplines.size()
                           ? phaseTransitionSplines[transition].get()
                           : nullptr;
    // A track whose cart has no phase switcher (a test yard) just stays complete.
    if (SplineTransitionsHandler* switcher = splineTransitionsHandler.get())
        switcher->StartPhaseTransition(next);
}

// _currentPhase serves as the index of the next phase here, so the last-phase check also keeps the
// lookup below within the list.
void SplineCoupleHandler::SetCameraDegreesForNextPhase() {
    if (!IsPlayerTeam(teamColor) || IsAtLastPhase())
        return;
    EventManager::Get<SetCameraDegrees>()->Execute(
        phaseSplines[static_cast<size_t>(_currentPhase)].newCameraDegree);
}

void SplineCoupleHandler::CheckContent(FieldContext& context) const {
    if (phaseSplines.empty()) {
        FieldContext::Scope scope(context, "phaseSplines");
        context.Error("a track needs at least one phase: its cart could never reach the finish");
    }
    if (minPercentageForCart >= kRollBackEndPercentage) {
        FieldContext::Scope scope(context, "minPercentageForCart");
        context.Error(
            "must lie below 0.11: a cart rolling back stops at it and only gets off "
            "below 0.11, so its crew would never leave");
    }
    for (size_t i = 0; i < phaseSplines.size(); ++i) {
        const PhaseSplines& phase = phaseSplines[i];
        FieldContext::Scope list(context, "phaseSplines");
        FieldContext::Scope item(context, fields_detail::IndexSegment(i));
        SplinePath* ghost = phase.transparentSpline.get();
        SplinePath* laid = phase.coloredSpline.get();
        if (ghost == nullptr || laid == nullptr) {
            // When both paths are missing, only transparentSpline is reported. The checks after
            // this block use both, so the phase is skipped.
            FieldContext::Scope field(context, ghost ? "coloredSpline" : "transparentSpline");
            context.Error("must name a path of the scene");
            continue;
        }
        for (const auto& [field, path] :
             {std::pair{"transparentSpline", ghost}, std::pair{"coloredSpline", laid}}) {
            FieldContext::Scope scope(context, field);
            const PathMesh* mesh = MeshOf(path);
            if (mesh == nullptr)
                context.Error("\"" + path->sceneObject().name() +
                              "\" has no PathMesh: the phase's track could not be shown");
            else if (mesh->repetitionCount(0) < 1)
                context.Error("the mesh on \"" + path->sceneObject().name() +
                              "\" repeats less than once: the cart speed divides by it");
        }
        // A percent read on one path is used on the other, so the two must run alike.
        const float ghostLength = ghost->CalculateLength();
        const float laidLength = laid->CalculateLength();
        // Lengths are compared first, then nine points at steps of an eighth from 0 to 1, stopping
        // at the first pair too far apart.
        bool shared = std::fabs(ghostLength - laidLength) <= kParametrisationTolerance;
        for (int s = 0; shared && s <= 8; ++s) {
            const double p = s / 8.0;
            shared = Vec3::Distance(ghost->EvaluatePosition(p), laid->EvaluatePosition(p)) <=
                     kParametrisationTolerance;
        }
        if (!shared) {
            FieldContext::Scope scope(context, "coloredSpline");
            context.Error("\"" + laid->sceneObject().name() + "\" does not run along \"" +
                          ghost->sceneObject().name() +
                          "\" (length or points differ): the two paths of a phase must share "
                          "their percents");
        }
    }
    // The last phase needs a transition path too, since completing it goes through the same
    // switcher call. The message numbers phases from 1, as _currentPhase does.
    for (size_t i = 0; i < phaseSplines.size(); ++i) {
        if (i < phaseTransitionSplines.size() && phaseTransitionSplines[i])
            continue;
        FieldContext::Scope scope(context, "phaseTransitionSplines");
        FieldContext::Scope item(context, fields_detail::IndexSegment(i));
        context.Error("phase " + std::to_string(i + 1) +
                      " has no transition path after it: the cart could not leave it");
    }
}
