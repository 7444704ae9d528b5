// The cart lays its pile onto the ghost outline ahead of it: each laying takes up to two rails,
// one flying onto the track in two hops and one dropped, and its landing lays two portions of
// track (the coloured mesh grows, the ghost shrinks alike). Only a cart with both riders lays;
// the cart never rolls onto track that is not laid yet.
#include <cmath>

#include "TrackFixture.h"

namespace {

class RailLayingTest : public TrackFixture {};

TEST_F(RailLayingTest, APileOfNRailsLaysTwoPortionsForEveryTwoRails) {
    struct Case {
        int rails;
        int layings;  // one per two rails, the odd one alone
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{6, 3}, Case{9, 5}}) {
        SCOPED_TRACE(c.rails);
        rigs.clear();
        LoadYards({TeamColor::Blue}, PeopleState::NoneAttached);
        CartRig& rig = rigs.front();
        const double portion = 1.0 / 40.0;
        const double end = LaidEnd(rig);
        const double ghost = GhostStart(rig);
        EXPECT_NEAR(end, 0.15, 1e-9);
        FillPile(rig, c.rails);
        ASSERT_EQ(rig.cart->railCount(), c.rails);
        EXPECT_DOUBLE_EQ(LaidEnd(rig), end);  // nobody aboard: nothing laid yet
        rig.crew->cartPeopleState = PeopleState::BothAttachedAndPushing;
        Board(TeamColor::Blue);
        Push({0, 1}, 60 * 6);
        EXPECT_TRUE(rig.cart->IsRailStackEmpty());
        EXPECT_EQ(rig.setter->railsInFlight(), 0);
        EXPECT_NEAR(LaidEnd(rig) - end, 2 * c.layings * portion, 1e-6);
        EXPECT_NEAR(GhostStart(rig) - ghost, 2 * c.layings * portion, 1e-6);
    }
}

TEST_F(RailLayingTest, ACartWithOneRiderNeverLaysRails) {
    LoadYards({TeamColor::Blue}, PeopleState::JustMinerAttachedAndPushing);
    CartRig& rig = rigs.front();
    FillPile(rig, 6);
    Board(TeamColor::Blue);
    Push({0, 1}, 60 * 4);
    EXPECT_EQ(rig.cart->railCount(), 6);
    EXPECT_DOUBLE_EQ(LaidEnd(rig), 0.15);
    EXPECT_DOUBLE_EQ(GhostStart(rig), 0.15);
    // Held at the end of the laid track, three portions behind it.
    EXPECT_NEAR(rig.follower->percent(), 0.15 - 3.0 / 40.0, 1e-6);
}

TEST_F(RailLayingTest, TheCartNeverRollsBeyondTheLaidTrack) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    FillPile(rig, 16);
    Board(TeamColor::Blue);
    double furthest = 0;
    Push({0, 1}, 60 * 8, [&] {
        const double limit = LaidEnd(rig) - 3.0 / 40.0;
        ASSERT_LE(rig.follower->percent(), limit + 1e-6) << "frame " << engine.frameCount();
        furthest = std::max(furthest, rig.follower->percent());
    });
    // It kept up with the growing track: 16 rails lay 16 portions.
    EXPECT_NEAR(LaidEnd(rig), 0.15 + 16.0 / 40.0, 1e-6);
    EXPECT_NEAR(furthest, LaidEnd(rig) - 3.0 / 40.0, 1e-3);
}

TEST_F(RailLayingTest, WhenThePileRunsDryTheCartRollsBackBelow011AndTheCrewLeaves) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    EventLog log(engine);
    FillPile(rig, 8);
    Board(TeamColor::Blue);
    int lowFrame = -1;
    double highest = 0;
    Push({0, 1}, 60 * 10, [&] {
        highest = std::max(highest, rig.follower->percent());
        if (lowFrame < 0 && highest > 0.11 && rig.follower->percent() < 0.11)
            lowFrame = engine.frameCount();
    });
    // 8 rails lay 8 portions: the cart got up to 3 portions behind the new end, 0.275.
    EXPECT_NEAR(highest, 0.15 + 8.0 / 40.0 - 3.0 / 40.0, 1e-3);
    EXPECT_EQ(log.Count("CartEmpty", "Blue"), 1);
    ASSERT_GT(lowFrame, 0) << "the cart never rolled back below 0.11";
    EXPECT_EQ(log.Count("CartExited", "Blue,true"), 1);
    EXPECT_EQ(log.FirstFrame("CartExited"), lowFrame);
    EXPECT_FALSE(rig.movement->movingBackwards());
    EXPECT_FALSE(rig.movement->isMinerAboard());
    // Standing at the start of the phase, no longer taking the joystick.
    EXPECT_GE(rig.follower->percent(), 0.05);
    EXPECT_LT(rig.follower->percent(), 0.11);
}

}  // namespace
