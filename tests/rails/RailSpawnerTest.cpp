// Rail spots and grids: where a grid puts its spots, a spot that stays empty while its rail is
// carried and refills the moment it is used, and spots that follow their team's phase.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "RailFixture.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "rails/RailSpawner.h"
#include "rails/RailSpawnerSpawner.h"

using vexoEventSystem::EventManager;

namespace {

// Each test calls LoadSpot first: `spot` is null until then, and RailOnSpot reads through it
// unchecked.
class RailSpots : public RailFixture {
protected:
    // One spot of `color` and `phase` at (x, 0.25, 0).
    void LoadSpot(TeamColor color, int phase, bool withArrow = false) {
        // Colour, phase and arrow are set while the scene is being built, before the frame in
        // which the spot first acts on them.
        Load([color, phase, withArrow] {
            SceneObject& o = SceneObject::Create("Spot");
            o.SetPosition({3, 0.25f, 0});
            RailSpawner& added = o.AddComponent<RailSpawner>();
            added.SetRailColorToSpawn(color);
            added.phaseNo = phase;
            added.spawnWithArrow = withArrow;
        });
        // A phase 1 spot takes its rail during this frame, without any phase event; a spot of a
        // later phase is still empty after it.
        engine.RunFrames(1);
        spot = FindObjectOfType<RailSpawner>();
        ASSERT_NE(spot, nullptr);
    }
    // The rail now on the spot, or null while the spot is empty.
    Rail* RailOnSpot() const {
        SceneObject* o = spot->spawnedRail();
        return o ? o->GetComponent<Rail>() : nullptr;
    }
    // The tests check the spot right after this call without running a frame, so they need the
    // spot to react inside Execute.
    static void Phase(int phase, TeamColor team) {
        EventManager::Get<PhaseReached>()->Execute(phase, team);
    }

    RailSpawner* spot = nullptr;
};

TEST_F(RailSpots, APhaseOneSpotTakesARailOfItsColourWhenFirstRun) {
    LoadSpot(TeamColor::Green, 1);
    Rail* rail = RailOnSpot();
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->teamColor, TeamColor::Green);
    EXPECT_EQ(rail->railSpawner(), spot);
    EXPECT_EQ(rail->sceneObject().parent(), &spot->sceneObject());
    EXPECT_EQ(rail->railState, Rail::RailState::collectable);
    EXPECT_EQ(spot->railPoolType, Pools::Types::RailGreen);
}

TEST_F(RailSpots, GatheringLeavesTheSpotEmptyAndUsingTheRailRefillsItInTheSameFrame) {
    LoadSpot(TeamColor::Blue, 1);
    Rail* rail = RailOnSpot();
    ASSERT_TRUE(rail->TryGather());
    EXPECT_EQ(spot->spawnedRail(), nullptr);
    EXPECT_TRUE(spot->spawnedRailGathered());
    engine.RunFrames(30);
    EXPECT_EQ(spot->spawnedRail(), nullptr);  // carrying a rail does not refill the spot
    // The carried rail still counts as lent, though the spot has let go of it.
    EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), 1);

    // No frame runs between this call and the checks below, so the refill has to happen inside it.
    rail->ResetAndDeSpawn();  // laid on the track
    ASSERT_NE(RailOnSpot(), nullptr);
    EXPECT_NE(RailOnSpot(), rail);
    EXPECT_EQ(RailOnSpot()->railState, Rail::RailState::collectable);
    // One rail went back and another came out, so the count stays at 1 - 1 + 1 = 1.
    EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), 1);
}

TEST_F(RailSpots, ASpotFollowsOnlyItsOwnTeamsPhaseAndHidesItsRailWithoutPoolingIt) {
    LoadSpot(TeamColor::Red, 2);
    EXPECT_EQ(spot->spawnedRail(), nullptr);
    // The phase number matches but the team does not, so the spot must stay empty.
    Phase(2, TeamColor::Blue);
    EXPECT_EQ(spot->spawnedRail(), nullptr);

    Phase(2, TeamColor::Red);
    // Held across the phase changes below, to show that the same object is hidden and then shown
    // again.
    const Ref<SceneObject> rail = spot->spawnedRail();
    ASSERT_TRUE(rail);
    EXPECT_TRUE(rail->activeSelf());

    Phase(3, TeamColor::Red);
    EXPECT_TRUE(spot->spawnerDeactivated());
    EXPECT_FALSE(rail->activeSelf());
    EXPECT_EQ(rail->parent(), &spot->sceneObject());
    const int lent = PoolOf(Pools::Types::RailRed).lentOutCount();
    EXPECT_EQ(lent, 1);  // hidden, not pooled

    Phase(2, TeamColor::Red);
    EXPECT_EQ(spot->spawnedRail(), rail.get());  // the same rail, no pool traffic
    EXPECT_TRUE(rail->activeSelf());
    EXPECT_EQ(PoolOf(Pools::Types::RailRed).lentOutCount(), lent);
}

TEST_F(RailSpots, ASpotOfALaterPhaseTakesItsFirstRailWithoutAllocating) {
    LoadSpot(TeamColor::Red, 2);
    Seconds(0.5f);
    // The counter covers the whole process, so only the phase event may stand between the two
    // snapshots; loading and the half second before it are left out.
    const AllocationCount before = AllocationCounter::Snapshot();
    Phase(2, TeamColor::Red);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
    ASSERT_NE(spot->spawnedRail(), nullptr);
    EXPECT_EQ(spot->spawnedRail()->parent(), &spot->sceneObject());
}

TEST_F(RailSpots, ARailUsedWhileItsTeamIsInAnotherPhaseLeavesTheSpotEmpty) {
    LoadSpot(TeamColor::Blue, 1);
    Rail* rail = RailOnSpot();
    ASSERT_TRUE(rail->TryGather());
    // The team moves on while the rail is carried, so its use below finds the spot out of phase:
    // the rail returns to the pool and none replaces it, leaving 0 lent.
    Phase(2, TeamColor::Blue);
    rail->ResetAndDeSpawn();
    EXPECT_EQ(spot->spawnedRail(), nullptr);
    EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), 0);
    Phase(1, TeamColor::Blue);
    EXPECT_NE(spot->spawnedRail(), nullptr);
}

TEST_F(RailSpots, ATutorialSpotShowsTheArrowUntilTheCartArrowEvent) {
    LoadSpot(TeamColor::Blue, 1, /*withArrow=*/true);
    Rail* rail = RailOnSpot();
    ASSERT_TRUE(rail->arrowSprite);
    EXPECT_TRUE(rail->arrowSprite->activeSelf());
    // No phase changes here, so the arrow goes off while its rail stays on the spot.
    EventManager::Get<TutorialCartArrow>()->Execute();
    EXPECT_FALSE(rail->arrowSprite->activeSelf());
}

class RailGrids : public RailFixture {
protected:
    void LoadGrid(int rows, int columns) {
        Load([this, rows, columns] {
            SceneObject& spotTemplate = CreateTemplate("Spot");
            // The phase is checked on every spot below, to show that copies keep the template's
            // settings.
            spotTemplate.AddComponent<RailSpawner>().phaseNo = 2;
            SceneObject& o = SceneObject::Create("Grid");
            o.SetPosition(origin);
            // The turn sets the grid's axes apart from the world's, so spots laid along world axes
            // would miss the expected places.
            o.SetEulerAngles({0, 90, 0});
            RailSpawnerSpawner& grid = o.AddComponent<RailSpawnerSpawner>();
            grid.railSpawnerPrefab = &spotTemplate;
            grid.rows = rows;
            grid.columns = columns;
            grid.rowPadding = 2.0f;
            grid.columnPadding = 1.5f;
        });
    }
    const Vec3 origin{10, 0, 5};
};

TEST_F(RailGrids, AThreeByFourGridPutsTwelveSpotsInRowsAndColumnsOfItsOwnAxes) {
    LoadGrid(3, 4);
    const auto spots = FindObjectsOfType<RailSpawner>();
    // 3 x 4 = 12: the template's own RailSpawner is not among those found.
    ASSERT_EQ(spots.size(), 12u);
    const SceneObject& gridObject = FindObjectOfType<RailSpawnerSpawner>()->sceneObject();
    const Vec3 forward = gridObject.forward();
    const Vec3 right = gridObject.right();
    EXPECT_LT(Vec3::Distance(spots.front()->sceneObject().position(), origin + Vec3(0, 0.25f, 0)),
              1e-4f);
    // Padding counts between spots: 3 rows leave 2 gaps of 2.0, which is 4.0 along forward, and 4
    // columns leave 3 gaps of 1.5, which is 4.5 along right. Taking the back of the list as this
    // corner relies on the spots being found in the order they were made.
    const Vec3 last = origin + forward * 4.0f + right * 4.5f + Vec3(0, 0.25f, 0);
    EXPECT_LT(Vec3::Distance(spots.back()->sceneObject().position(), last), 1e-4f);
    for (RailSpawner* s : spots) {
        EXPECT_EQ(s->sceneObject().parent(), &gridObject);
        EXPECT_EQ(s->phaseNo, 2);
    }
}

TEST_F(RailGrids, AGridWithNoRowsOrNoColumnsMakesNothing) {
    // A negative count must act like zero, also beside a valid one, as in -2 x 5.
    for (auto [rows, columns] : {std::pair{0, 4}, std::pair{3, 0}, std::pair{-2, 5}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        LoadGrid(rows, columns);
        EXPECT_TRUE(FindObjectsOfType<RailSpawner>().empty());
    }
}

}  // namespace
