// A cart as content places it: one standing on a track must have beside it everything that
// crews, moves and lays for it, or the scene is refused with the file, the object and what is
// missing; a display cart on another path only rolls and needs none of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OneSceneContent.h"

namespace {

// Every error of the one scene of a content folder holding the shipped prefabs: the Blue track
// and the cart prefab as `Cart`, its follower on `path`, with `addComponents` added to it.
std::vector<std::string> CheckCart(const std::string& path, const std::string& addComponents) {
    return CheckOneScene(R"({"prefab": "prefabs/track/track.json", "name": "Track"},
        {"name": "Display", "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 4]]}]},
        {"prefab": "prefabs/cart/cart.json", "name": "Cart",
         "components": {"PathFollower": {"spline": ")" +
                         path + R"("}}, "addComponents": [)" + addComponents + "]}");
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
    EXPECT_EQ(CheckCart("Track/Phase1/Ghost", Join({kSetter, kMovement, kSwitcher})),
              std::vector<std::string>{});
    EXPECT_EQ(CheckCart("Display", ""), std::vector<std::string>{});
}

TEST(CartContent, ACartOnATrackMissingAPartIsRefusedNamingIt) {
    struct Case {
        std::string components;
        const char* error;
    };
    const Case cases[] = {
        {Join({kSetter, kSwitcher}),
         "main.json: Cart: Cart: a cart on a track needs a CartMovement or CartMovementAI (its "
         "speed on the track) on its object"},
        {Join({kSetter, kMovement}),
         "main.json: Cart: Cart: a cart on a track needs a SplineTransitionsHandler (its phase "
         "changes) on its object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const std::vector<std::string> errors = CheckCart("Track/Phase1/Ghost", c.components);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end())
            << ::testing::PrintToString(errors);
    }
}

}  // namespace
