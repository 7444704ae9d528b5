// A team of the race: in a shipped level each yard's Team holds its cart, track and two
// characters, and the gameplay classes reach their own team's parts through it; a level whose
// team lacks a part, holds one twice, mixes colours or drives another team's track is refused,
// naming the team.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "OneSceneContent.h"
#include "ShippedContent.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/AIRailGatherer.h"
#include "crew/RailGatherer.h"
#include "game/Team.h"

namespace {

class ShippedTeams : public ShippedContent {};

TEST_F(ShippedTeams, EachYardOfARaceIsOneTeamWhosePartsReachEachOtherThroughIt) {
    LoadScene("Race1");
    const std::vector<Team*> teams = FindObjectsOfType<Team>();
    ASSERT_EQ(teams.size(), 3u);
    std::set<TeamColor> colors;
    for (Team* team : teams) {
        SCOPED_TRACE(team->sceneObject().path());
        ASSERT_EQ(Team::Of(*team), team);
        ASSERT_NE(team->cart(), nullptr);
        ASSERT_NE(team->track(), nullptr);
        ASSERT_NE(team->miner(), nullptr);
        ASSERT_NE(team->footBoy(), nullptr);
        colors.insert(team->teamColor());
        EXPECT_EQ(team->isPlayerTeam(), team->teamColor() == TeamColor::Blue);
        EXPECT_EQ(team->cartMovement(), team->cart()->GetComponent<CartMovement>());
        EXPECT_EQ(team->railSetter(), team->cart()->GetComponent<CartRailSetter>());
        EXPECT_EQ(team->crew(), team->cart()->GetComponent<CartAttachedPeopleController>());
        // The cart drives on its own team's track, and the characters throw into their cart.
        EXPECT_EQ(team->cartMovement()->splineCoupleHandler(), team->track());
        EXPECT_EQ(team->railSetter()->splineCoupleHandler(), team->track());
        for (RailGatherer* character : {team->miner(), team->footBoy()}) {
            EXPECT_EQ(character->team(), team);
            EXPECT_EQ(character->TeamCart.get(), team->cart());
            EXPECT_EQ(character->teamColor, team->teamColor());
        }
        EXPECT_FALSE(team->footBoy()->isFootBoy == team->miner()->isFootBoy);
    }
    EXPECT_EQ(colors, (std::set<TeamColor>{TeamColor::Blue, TeamColor::Red, TeamColor::Green}));
}

TEST_F(ShippedTeams, AHandBuiltTeamReachesItsMembersAndAStandInOutsideEveryTeamHasNoCart) {
    LoadScene("Level1");
    const std::vector<Team*> teams = FindObjectsOfType<Team>();
    ASSERT_EQ(teams.size(), 1u);
    // Level 1's Blue parts stand at the top of the scene; its Team names them as members.
    const RailGatherer* miner = Find("BlueMiner")->GetComponent<RailGatherer>();
    Team* team = Team::Of(*miner);
    ASSERT_EQ(team, teams.front());
    EXPECT_TRUE(team->isPlayerTeam());
    EXPECT_EQ(team->miner(), miner);
    EXPECT_TRUE(miner->isMainPlayer);
    EXPECT_EQ(miner->TeamCart.get(), Find("BlueCart")->GetComponent<Cart>());
    EXPECT_EQ(team->footBoy(), Find("BlueFootBoy")->GetComponent<RailGatherer>());
    EXPECT_EQ(team->cartMovement()->splineCoupleHandler(),
              Find("BlueTrack")->GetComponent<SplineCoupleHandler>());
    const RailGatherer* standIn = Find("RedStandIn")->GetComponent<RailGatherer>();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->team(), nullptr);
    EXPECT_EQ(standIn->TeamCart.get(), nullptr);
}

// --- the content rule

// A yard of `color` below a root named `name` with a Team: a track, the cart on the track's first
// phase (or on `cartPath`), a miner and a foot boy, and `extra` children.
struct Yard {
    std::string name = "Yard";
    std::string color = "Blue";
    std::string footBoyColor;  // the foot boy's colour when it is to differ
    std::string cartPath;      // where the cart's follower runs, when not on its own track
    bool track = true;
    bool miner = true;
    bool footBoy = true;
    std::string extra;

    std::string Json() const {
        const std::string n = name;
        std::string children;
        auto add = [&children](const std::string& child) {
            children += (children.empty() ? "" : ",\n") + child;
        };
        if (track)
            add(R"({"prefab": "prefabs/track/track.json", "name": "Track", "components": {
                "SplineCoupleHandler": {"teamColor": ")" +
                color + R"("}}})");
        add(R"({"prefab": "prefabs/cart/cart.json", "name": "Cart", "components": {
                "Cart": {"teamColor": ")" +
            color + R"("}, "PathFollower": {"spline": ")" +
            (cartPath.empty() ? n + "/Track/Phase1/Ghost" : cartPath) + R"("}},
             "addComponents": [{"type": "CartRailSetter"}, {"type": "CartMovementAI"},
                               {"type": "SplineTransitionsHandler"}]})");
        if (miner)
            add(R"({"prefab": "prefabs/crew/miner.json", "name": "Miner", "addComponents": [
                {"type": "RailGatherer", "teamColor": ")" +
                color + R"(", "railsParent": ")" + n + R"(/Miner/RailStack"}]})");
        if (footBoy)
            add(R"({"prefab": "prefabs/crew/footboy.json", "name": "FootBoy", "addComponents": [
                {"type": "RailGatherer", "teamColor": ")" +
                (footBoyColor.empty() ? color : footBoyColor) + R"(", "isFootBoy": true,
                 "railsParent": ")" +
                n + R"(/FootBoy/RailStack"}]})");
        if (!extra.empty())
            add(extra);
        return R"({"name": ")" + n + R"(", "components": [{"type": "Team"}], "children": [)" +
               children + "]}";
    }
};

// The Team's errors of a scene made of `yards` and the root objects `others`.
std::vector<std::string> TeamErrors(const std::vector<Yard>& yards,
                                    const std::string& others = "") {
    std::string objects = others;
    for (const Yard& yard : yards)
        objects += (objects.empty() ? "" : ", ") + yard.Json();
    std::vector<std::string> errors;
    for (const std::string& e : CheckOneScene(objects)) {
        if (e.find(": Team: ") != std::string::npos || e.find(": Team.") != std::string::npos)
            errors.push_back(e);
    }
    return errors;
}

TEST(TeamContent, ATeamLackingAPartHoldingOneTwiceMixingColoursOrOnAnotherTrackIsRefused) {
    const std::string otherTrack = R"({"prefab": "prefabs/track/track.json", "name": "Other"})";
    Yard noTrack;
    noTrack.track = false;
    noTrack.cartPath = "Other/Phase1/Ghost";
    Yard twoMiners;
    twoMiners.extra = R"({"prefab": "prefabs/crew/miner.json", "name": "Miner2", "addComponents":
        [{"type": "RailGatherer", "teamColor": "Blue", "railsParent": "Yard/Miner2/RailStack"}]})";
    Yard noFootBoy;
    noFootBoy.footBoy = false;
    Yard redFootBoy;
    redFootBoy.footBoyColor = "Red";
    Yard onOtherTrack;
    onOtherTrack.cartPath = "Other/Phase1/Ghost";
    Yard blue2;
    blue2.name = "Yard2";

    struct Case {
        const char* name;
        std::vector<Yard> yards;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"sound", {Yard{}}, {}},
        {"no track",
         {noTrack},
         {"main.json: Yard: Team: the team has no track (a SplineCoupleHandler)"}},
        {"two miners",
         {twoMiners},
         {"main.json: Yard: Team: the team has 2 miners (\"Miner\", \"Miner2\"): a team has one"}},
        {"no foot boy",
         {noFootBoy},
         {"main.json: Yard: Team: the team has no foot boy (a RailGatherer with isFootBoy)"}},
        {"a foot boy of another colour",
         {redFootBoy},
         {"main.json: Yard: Team: the character \"FootBoy\" is Red, the team's cart Blue"}},
        {"the cart on another track",
         {onOtherTrack},
         {"main.json: Yard: Team: the cart \"Cart\" must start on a path of the team's track "
          "\"Track\""}},
        {"two Blue teams",
         {Yard{}, blue2},
         {"main.json: Yard2: Team: \"Yard\" is the Blue team already: a level has one team a "
          "colour"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeamErrors(c.yards, otherTrack), c.errors) << c.name;
}

// A scene built by hand names its team's parts as members of a Team standing apart; a part must
// belong to one team only.
TEST(TeamContent, AHandBuiltTeamNamesItsPartsAsMembersAndAPartBelongsToOneTeam) {
    Yard parts;  // the parts, below a root that is no team
    parts.name = "Parts";
    std::string loose = parts.Json();
    const std::string ownTeam = R"(, "components": [{"type": "Team"}])";
    loose.replace(loose.find(ownTeam), ownTeam.size(), "");
    const std::string team =
        R"({"name": "BlueTeam", "components": [{"type": "Team", "members": ["Parts"]}]})";
    EXPECT_EQ(CheckOneScene(loose + ", " + team), std::vector<std::string>{});
    // Without that Team the parts belong to none.
    const std::vector<std::string> alone = CheckOneScene(loose);
    EXPECT_NE(std::find(alone.begin(), alone.end(),
                        "main.json: Parts/Cart: Cart: a cart on a track must belong to a Team "
                        "(below it, or one of its members), with its track and its two "
                        "characters"),
              alone.end())
        << ::testing::PrintToString(alone);

    Yard yard;
    const std::string claimsTheYard =
        R"({"name": "Other", "components": [{"type": "Team", "members": ["Yard/Miner"]}]})";
    const std::vector<std::string> twice = {
        "main.json: Other: Team.members[0]: \"Miner\" stands below the Team of \"Yard\" already: "
        "a part belongs to one team",
        "main.json: Other: Team: the team has no cart",
        "main.json: Other: Team: the team has no track (a SplineCoupleHandler)",
        "main.json: Other: Team: the team has no foot boy (a RailGatherer with isFootBoy)"};
    EXPECT_EQ(TeamErrors({yard}, claimsTheYard), twice);
}

}  // namespace
