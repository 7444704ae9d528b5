// The computer cart driver on the shipped track: the push it gives by itself whenever its miner
// rides, and the standing-still watch that rolls a stuck crewed cart back and sends its crew out.
#include <gtest/gtest.h>

#include "TrackFixture.h"
#include "cart/CartMovementAI.h"

namespace {

class CartMovementAITest : public TrackFixture {
protected:
    // A Red yard driven by the computer, its watch checking every `checkSeconds`.
    CartRig& LoadRed(PeopleState crewState, float checkSeconds = 1.0f) {
        Load([this, crewState, checkSeconds] {
            FieldContext quiet;
            for (GameDataManager* data : FindObjectsOfType<GameDataManager>())
                FieldsOf<GameDataManager>().Read(data, FieldNode(CartTuning()), quiet);
            rigs.push_back(AddYard(TeamColor::Red, 0, crewState, true));
            static_cast<CartMovementAI*>(rigs.back().movement)->standingStillCheckTimer =
                checkSeconds;
        });
        return rigs.back();
    }
};

TEST_F(CartMovementAITest, TheCartPushesByItselfOnlyWhileItsMinerRidesAndIgnoresTheJoystick) {
    CartRig& rig = LoadRed(PeopleState::BothAttachedAndPushing, 30.0f);
    FillPile(rig, 10);
    const double start = rig.follower->percent();
    Seconds(2.0f);
    EXPECT_EQ(rig.follower->percent(), start) << "no miner aboard: no push";

    Board(TeamColor::Red);
    // The player's joystick pulling back changes nothing on a computer cart.
    Push({0, -1}, 60);
    EXPECT_GT(rig.follower->percent(), start + 0.05);
    EXPECT_GT(rig.movement->currentSpeed(), 0.0f);
    EXPECT_GT(LaidEnd(rig), 0.15) << "riding with both aboard, it lays rails";
}

TEST_F(CartMovementAITest, ACrewedCartThatStandsStillRollsBackAndItsCrewLeaves) {
    struct Case {
        const char* name;
        PeopleState crew;
        bool board;
        int rails;
        bool rollsBack;
    };
    const Case cases[] = {
        // Only the miner aboard: no rail is laid, the cart stops at the end of its laid track.
        {"miner aboard, held at the end of the laid track",
         PeopleState::JustMinerAttachedAndPushing, true, 10, true},
        {"nobody aboard, standing for ever", PeopleState::NoneAttached, false, 10, false},
        // Both aboard with a long pile: it keeps moving between checks. It boards 0.2 s before
        // the first check and has hardly moved by then, but it was not crewed all along.
        {"both aboard and laying", PeopleState::BothAttachedAndPushing, true, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rigs.clear();
        CartRig& rig = LoadRed(c.crew);
        EventLog log(engine);
        FillPile(rig, c.rails);
        if (c.board)
            Board(TeamColor::Red);
        Seconds(3.5f);
        // Nobody here answers AILeaveCart by climbing out, so a stuck cart may go round again.
        EXPECT_EQ(log.Count("AILeaveCart", "Red") > 0, c.rollsBack);
        EXPECT_EQ(log.Count("CartEmpty"), 0) << "the pile never ran dry";
        if (c.rollsBack) {
            EXPECT_LT(rig.follower->percent(), 0.11);
            EXPECT_FALSE(rig.movement->movingBackwards());
        }
    }
}

}  // namespace
