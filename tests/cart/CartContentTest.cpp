// A cart as content places it: one standing on a track must have beside it everything that
// crews, moves and lays for it and stand in its team's yard, or the scene is refused with the
// file, the object and what is missing; a display cart on another path only rolls and needs none
// of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OneSceneContent.h"

namespace {

// Every error of the one scene of a content folder holding the shipped prefabs: the cart prefab
// as `Cart`, its follower on `path`, with `addComponents` added to it. In a team (`inYard`), the
// cart stands in a Blue yard with the track and the two characters, as a yard prefab has them;
// otherwise it stands alone beside the track and a display path.
std::vector<std::string> CheckCart(const std::string& path, const std::string& addComponents,
                                   bool inYard = true) {
    const std::string cart = R"({"prefab": "prefabs/cart/cart.json", "name": "Cart",
         "components": {"PathFollower": {"spline": ")" +
                             path + R"("}}, "addComponents": [)" + addComponents + "]}";
    const std::string display =
        R"({"name": "Display", "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 4]]}]})";
    if (!inYard)
        return CheckOneScene(R"({"prefab": "prefabs/track/track.json", "name": "Track"}, )" +
                             display + ", " + cart);
    return CheckOneScene(R"({"name": "Yard", "components": [{"type": "Team"}], "children": [
        {"prefab": "prefabs/track/track.json", "name": "Track"}, )" +
                         cart + R"(,
        {"prefab": "prefabs/crew/miner.json", "name": "Miner", "tag": "Player", "addComponents": [
            {"type": "RailGatherer", "teamColor": "Blue", "isMainPlayer": true,
             "railsParent": "Yard/Miner/RailStack"}]},
        {"prefab": "prefabs/crew/footboy.json", "name": "FootBoy", "addComponents": [
            {"type": "RailGatherer", "teamColor": "Blue", "isFootBoy": true,
             "railsParent": "Yard/FootBoy/RailStack"}]}]}, )" +
                         display);
}

const char* kSetter = R"({"type": "CartRailSetter"})";
const char* kMovement = R"({"type": "CartMovement"})";
const char* kSwitcher = R"({"type": "SplineTransitionsHandler"})";

std::string Join(std::initializer_list<const char*> parts) {
    std::string s;
    for (const char* p : parts)
        s += (s.empty() ? "" : ", ") + std::string(p);
    return s;
}

TEST(CartContent, ACartOnATrackWithEverythingBesideItAndADisplayCartAreSound) {
    EXPECT_EQ(CheckCart("Yard/Track/Phase1/Ghost", Join({kSetter, kMovement, kSwitcher})),
              std::vector<std::string>{});
    EXPECT_EQ(CheckCart("Display", "", false), std::vector<std::string>{});
}

TEST(CartContent, ACartOnATrackMissingAPartOrOutsideATeamIsRefusedNamingIt) {
    struct Case {
        std::string components;
        bool inYard;
        const char* error;
    };
    const Case cases[] = {
        {Join({kSetter, kSwitcher}), true,
         "main.json: Yard/Cart: Cart: a cart on a track needs a CartMovement or CartMovementAI "
         "(its speed on the track) on its object"},
        {Join({kSetter, kMovement}), true,
         "main.json: Yard/Cart: Cart: a cart on a track needs a SplineTransitionsHandler (its "
         "phase changes) on its object"},
        {Join({kSetter, kMovement, kSwitcher}), false,
         "main.json: Cart: Cart: a cart on a track must belong to a Team (below it, or one of "
         "its members), with its track and its two characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const std::vector<std::string> errors =
            CheckCart(c.inYard ? "Yard/Track/Phase1/Ghost" : "Track/Phase1/Ghost", c.components,
                      c.inYard);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end())
            << ::testing::PrintToString(errors);
    }
}

}  // namespace
