// A track as content writes it: a phase whose two paths do not share their percents, a count
// that the cart speed or the laying would divide by, a lowest cart percent at which a roll-back
// never ends, or a phase with no transition path after it refuses the scene, naming the file,
// the object and the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OneSceneContent.h"

namespace {

// Every error of a content folder holding the shipped prefabs and one scene: the track prefab
// as `Track`, with `instance` (JSON members) added to the instance.
std::vector<std::string> CheckTrack(const std::string& instance) {
    return CheckOneScene(R"({"prefab": "prefabs/track/track.json", "name": "Track")" +
                         (instance.empty() ? "" : ", " + instance) + "}");
}

TEST(TrackContent, TheShippedTrackIsSound) {
    EXPECT_EQ(CheckTrack(""), std::vector<std::string>{});
}

TEST(TrackContent, ATrackThatCouldNotWorkIsRefusedWithItsFieldNamed) {
    struct Case {
        const char* name;
        const char* instance;
        const char* error;  // the one error expected
    };
    const Case cases[] = {
        {"laid path off the ghost",
         R"("overrides": {"Phase2/Laid": {"components": {"SplinePath": {"points": [[0, 0, 0], [0, 0, 6], [3, 0, 14], [0, 0, 22], [0, 0, 28]]}}}})",
         "main.json: Track: SplineCoupleHandler.phaseSplines[1].coloredSpline: \"Laid\" does not "
         "run along \"Ghost\" (length or points differ): the two paths of a phase must share "
         "their percents"},
        {"laid path longer than the ghost",
         R"("overrides": {"Phase1/Laid": {"components": {"SplinePath": {"points": [[0, 0, 0], [0, 0, 6], [1.2, 0, 14], [0, 0, 22], [0, 0, 28.5]]}}}})",
         "main.json: Track: SplineCoupleHandler.phaseSplines[0].coloredSpline: \"Laid\" does not "
         "run along \"Ghost\" (length or points differ): the two paths of a phase must share "
         "their percents"},
        {"ghost mesh repeated zero times",
         R"("overrides": {"Phase1/Ghost": {"components": {"PathMesh": {"channels": [{"profile": [{"points": [[-0.6, 0], [0.6, 0]]}], "count": 0}]}}}})",
         "main.json: Track/Phase1/Ghost: overrides.Phase1/Ghost.components.PathMesh.channels[0]."
         "count: 0 is below the minimum 1"},
        {"no rail portions",
         R"("components": {"SplineCoupleHandler": {"phaseSplines": [
             {"name": "Phase1", "transparentSpline": "Track/Phase1/Ghost", "coloredSpline": "Track/Phase1/Laid", "splineRailCount": 0}]}})",
         "main.json: Track: components.SplineCoupleHandler.phaseSplines[0].splineRailCount: 0 is "
         "below the minimum 1"},
        {"lowest cart percent at 0.11",
         R"("components": {"SplineCoupleHandler": {"minPercentageForCart": 0.11}})",
         "main.json: Track: SplineCoupleHandler.minPercentageForCart: must lie below 0.11: a cart "
         "rolling back stops at it and only gets off below 0.11, so its crew would never leave"},
        {"no transition after the last phase",
         R"("components": {"SplineCoupleHandler": {"phaseTransitionSplines": ["Track/Transition1", "Track/Transition2"]}})",
         "main.json: Track: SplineCoupleHandler.phaseTransitionSplines[2]: phase 3 has no "
         "transition path after it: the cart could not leave it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckTrack(c.instance), std::vector<std::string>{c.error});
    }
}

}  // namespace
