// The player's walking as content places it: a walker without the camera-aligned follower the
// joystick turns by, or on a body without its character controller, is refused at load with
// the file, the object and the field named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OneSceneContent.h"

namespace {

// Feeds small JSON object lists to CheckOneScene and compares the errors that come back with the
// exact list expected. One case is accepted and expects no errors. The others each leave out or
// spoil a part the walker depends on. The full text is compared, so the file, object and field
// named in a message are tested along with its wording.
TEST(WalkingContent, AWalkerNeedsItsFollowerAndACharacterBody) {
    struct Case {
        const char* name;
        const char* objects;
        // In the order they are reported; an empty list means the scene must load without
        // complaint.
        std::vector<std::string> errors;
    };
    // Each text is a run of objects separated by commas, with no array around it. The bare object
    // expects three errors at once, so checking must go on after the first missing component.
    const Case cases[] = {
        {"the shipped miner with a follower",
         R"({"name": "Follower"},
            {"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "PlayerMovementControllerOmniDirectional", "playerFollower": "Follower"}]})",
         {}},
        {"no follower",
         R"({"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "PlayerMovementControllerOmniDirectional"}]})",
         {"main.json: Miner: PlayerMovementControllerOmniDirectional.playerFollower: the joystick "
          "needs the camera-aligned object that turns it onto the ground"}},
        {"a bare object",
         R"({"name": "Follower"},
            {"name": "Walker", "components": [
                {"type": "PlayerMovementControllerOmniDirectional", "playerFollower": "Follower"}]})",
         {"main.json: Walker: PlayerMovementControllerOmniDirectional: the player's character "
          "needs a CharacterController on its object",
          "main.json: Walker: PlayerMovementControllerOmniDirectional: the player's character "
          "needs a Rigidbody to tip over the edge",
          "main.json: Walker: PlayerMovementControllerOmniDirectional: the player's character "
          "needs an AnimationsHandler"}},
        {"a ground probe of no size",
         R"({"name": "Follower"},
            {"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "PlayerMovementControllerOmniDirectional", "playerFollower": "Follower",
                 "sphereCastRadius": 0}]})",
         {"main.json: Miner: addComponents[0].PlayerMovementControllerOmniDirectional."
          "sphereCastRadius: 0 must be above 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so an extra, missing or reordered error fails too. EXPECT lets
        // the remaining cases run after a failure.
        EXPECT_EQ(CheckOneScene(c.objects), c.errors);
    }
}

}  // namespace
