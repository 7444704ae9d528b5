// The cart's one-dimensional speed model on a fully laid phase: full and halved values by crew
// state, holding and coasting, the exit when pulled back at the start of the phase, catch-up of
// computer carts a phase behind and its reset, and the follower's automatic speed tween.
#include <cmath>

#include "TrackFixture.h"

namespace {

class CartMovementTest : public TrackFixture {
protected:
    // The whole phase laid, so that only the speed model limits the cart.
    void LayWholePhase(CartRig& rig) {
        rig.track->coloredMesh()->SetClipTo(1.0);
        rig.track->ghostMesh()->SetClipFrom(1.0);
    }
};

TEST_F(CartMovementTest, FullInputReachesTheCapAndADropInCrewHalvesItAtOnce) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    LayWholePhase(rig);
    // Rails would be laid on the way; the whole phase is laid, so none are.
    Board(TeamColor::Blue);
    Push({0, 1}, 60);  // 1 s at 5 per second
    EXPECT_NEAR(rig.movement->currentSpeed(), 5.0f, 0.1f);
    Push({0, 1}, 60 * 2);
    EXPECT_FLOAT_EQ(rig.movement->currentSpeed(), 10.0f);
    rig.crew->cartPeopleState = PeopleState::JustMinerAttachedAndPushing;
    Push({0, 1}, 1);
    EXPECT_FLOAT_EQ(rig.movement->currentSpeed(), 5.0f);
}

TEST_F(CartMovementTest, SmallInputHoldsTheSpeedAndNoInputCoastsToExactlyZero) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    LayWholePhase(rig);
    Board(TeamColor::Blue);
    Push({0, 1}, 36);  // 0.6 s: speed 3
    const float speed = rig.movement->currentSpeed();
    EXPECT_NEAR(speed, 3.0f, 0.1f);
    Push({0.5f, 0.2f}, 30);  // inside the push threshold
    EXPECT_FLOAT_EQ(rig.movement->currentSpeed(), speed);
    const double before = rig.follower->percent();
    Seconds(1.0f);  // no input: 2 per second off
    EXPECT_NEAR(rig.movement->currentSpeed(), speed - 2.0f, 0.05f);
    Seconds(1.0f);
    EXPECT_EQ(rig.movement->currentSpeed(), 0.0f);
    EXPECT_GT(rig.follower->percent(), before);
    EXPECT_LE(rig.follower->percent(), 1.0 - 3.0 / 40.0);
}

TEST_F(CartMovementTest, PullingBackAtTheStartOfThePhaseSendsTheCrewOutOnce) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    LayWholePhase(rig);
    EventLog log(engine);
    Board(TeamColor::Blue);
    ASSERT_TRUE(rig.movement->isMinerAboard());
    Push({0, -1}, 30);
    EXPECT_NEAR(rig.follower->percent(), 0.05, 1e-6);  // held at minPercentageForCart
    EXPECT_EQ(log.Count("CartExited", "Blue,true"), 1);
    EXPECT_FALSE(rig.movement->isMinerAboard());
    EXPECT_EQ(rig.movement->currentSpeed(), 0.0f);
}

TEST_F(CartMovementTest, AJoystickIsIgnoredUntilTheMinerHasLanded) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    LayWholePhase(rig);
    Push({0, 1}, 30);
    EXPECT_EQ(rig.movement->currentSpeed(), 0.0f);
    EventManager::Get<CartEntered>()->Execute(TeamColor::Red);  // another team's miner
    Seconds(0.5f);
    EXPECT_FALSE(rig.movement->isMinerAboard());
    EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    Push({0, 1}, 12);  // 0.2 s: still in the jump (0.3 s)
    EXPECT_EQ(rig.movement->currentSpeed(), 0.0f);
    Push({0, 1}, 30);
    EXPECT_GT(rig.movement->currentSpeed(), 0.0f);
}

TEST_F(CartMovementTest, ComputerCartsAPhaseBehindCatchUpUntilTheirOwnReset) {
    LoadYards({TeamColor::Blue, TeamColor::Red, TeamColor::Green}, PeopleState::NoneAttached);
    CartRig& blue = rigs[0];
    CartRig& red = rigs[1];
    CartRig& green = rigs[2];
    green.track->PhaseSplineTransitionActions();  // Green is in phase 2 already
    EventManager::Get<BlueTeamTransitioned>()->Execute(2);
    EventManager::Get<BlueTeamTransitioned>()->Execute(2);  // compounds while still behind
    struct Expect {
        const CartRig& rig;
        float factor;
    };
    for (const Expect& e : {Expect{blue, 1.0f}, Expect{red, 2.25f}, Expect{green, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(e.rig.cart->teamColor));
        EXPECT_FLOAT_EQ(e.rig.movement->maxCartSpeed(), 10.0f * e.factor);
        EXPECT_FLOAT_EQ(e.rig.movement->maxCartSpeedHalved(), 5.0f * e.factor);
        EXPECT_FLOAT_EQ(e.rig.movement->cartAccelerationSpeed(), 5.0f * e.factor);
        EXPECT_FLOAT_EQ(e.rig.movement->cartAccelerationSpeedHalved(), 2.5f * e.factor);
    }
    EventManager::Get<ResetSpeedForTeam>()->Execute(TeamColor::Green);  // not Red's
    EXPECT_FLOAT_EQ(red.movement->maxCartSpeed(), 22.5f);
    EventManager::Get<ResetSpeedForTeam>()->Execute(TeamColor::Red);
    EXPECT_FLOAT_EQ(red.movement->maxCartSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(red.movement->cartAccelerationSpeedHalved(), 2.5f);
}

TEST_F(CartMovementTest, AnEmptyPileRollsBackOnlyItsOwnCartAndNotDuringATransition) {
    LoadYards({TeamColor::Blue}, PeopleState::BothAttachedAndPushing);
    CartRig& rig = rigs.front();
    LayWholePhase(rig);
    rig.follower->SetPercent(0.5);
    EventManager::Get<CartEmpty>()->Execute(TeamColor::Blue);
    rig.movement->SetOnPhaseTransition(true);  // a transition starts before the delay fires
    Seconds(1.5f);
    EXPECT_FALSE(rig.movement->movingBackwards());
    rig.movement->SetOnPhaseTransition(false);
    EventManager::Get<CartEmpty>()->Execute(TeamColor::Red);  // another team's pile
    Seconds(1.5f);
    EXPECT_FALSE(rig.movement->movingBackwards());
    EXPECT_DOUBLE_EQ(rig.follower->percent(), 0.5);
    EventManager::Get<CartEmpty>()->Execute(TeamColor::Blue);
    Seconds(1.2f);
    EXPECT_TRUE(rig.movement->movingBackwards());
    EXPECT_LT(rig.follower->percent(), 0.5);
    EXPECT_LT(rig.movement->currentSpeed(), 0.0f);
}

TEST_F(CartMovementTest, TheFollowersOwnSpeedIsTweenedFromItsFirstValue) {
    LoadYards({TeamColor::Blue}, PeopleState::NoneAttached);
    CartRig& rig = rigs.front();
    const float initial = rig.follower->followSpeed;
    EXPECT_FLOAT_EQ(rig.movement->initialSplineFollowSpeed, initial);
    rig.movement->SetSplineFollowSpeed(3.0f, 1.0f);
    Seconds(0.5f);
    EXPECT_NEAR(rig.follower->followSpeed, initial * 2.0f, 0.05f);
    // A new tween replaces the running one, from where it stands, on the same base.
    rig.movement->SetSplineFollowSpeed(0.5f, 0.5f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(rig.follower->followSpeed, initial * 0.5f);
}

}  // namespace
