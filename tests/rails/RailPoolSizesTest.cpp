// Rail pools sized for the level when the pool manager first runs: a rail for every spot of every
// phase, one in hand, and what the level's gates can add to the largest stack a team brings to
// them (computer characters: their capacity; the player: every rail of the team's largest phase).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RailFixture.h"
#include "cart/Multiplier.h"
#include "crew/AIRailGatherer.h"
#include "crew/RailGatherer.h"
#include "rails/RailPoolSizes.h"
#include "rails/RailSpawner.h"
#include "rails/RailSpawnerSpawner.h"

namespace {

using MultiplyType = Multiplier::MultiplyType;

struct Grid {
    TeamColor color;
    int phase, rows, columns;
};
struct Gate {
    MultiplyType type;
    float amount;
    bool used = false;
};
struct Character {
    TeamColor color;
    int capacity;  // below 0: the player, who has none
};

class RailPoolSizing : public RailFixture {
protected:
    void Stage(const std::vector<Grid>& grids, const std::vector<Character>& characters,
               const std::vector<Gate>& gates, int blueFloor = 0) {
        Load([=] {
            for (PoolManager* pools : FindObjectsOfType<PoolManager>())
                pools->GetObjectPool(Pools::Types::RailBlue)->maximumInstances = blueFloor;
            float z = 0;
            for (const Grid& g : grids) {
                SceneObject& spot = CreateTemplate("Spot");
                RailSpawner& spawner = spot.AddComponent<RailSpawner>();
                spawner.SetRailColorToSpawn(g.color);
                spawner.phaseNo = g.phase;
                SceneObject& o = SceneObject::Create("Grid");
                o.SetPosition({-20, 0, z += 12});
                RailSpawnerSpawner& grid = o.AddComponent<RailSpawnerSpawner>();
                grid.railSpawnerPrefab = &spot;
                grid.rows = g.rows;
                grid.columns = g.columns;
                grid.rowPadding = grid.columnPadding = 1.5f;
            }
            float x = 0;
            for (const Character& c : characters) {
                SceneObject& o = SceneObject::Create("Character");
                o.SetPosition({x += 4, 0, -20});
                SceneObject& back = SceneObject::Create("Back", &o);
                RailGatherer* g = nullptr;
                if (c.capacity < 0) {
                    g = &o.AddComponent<RailGatherer>();
                } else {
                    auto& computer = o.AddComponent<AIRailGatherer>();
                    computer.capacity = c.capacity;
                    g = &computer;
                }
                g->teamColor = c.color;
                g->railsParent = &back;
            }
            for (const Gate& gate : gates) {
                SceneObject& o = SceneObject::Create("Gate");
                o.SetPosition({x += 4, 0, 20});
                Multiplier& m = o.AddComponent<Multiplier>();
                m.values = {gate.type, gate.amount};
                if (gate.used)
                    m.UseMultiplier(0);
            }
        });
    }
    int Copies(Pools::Types type) { return PoolOf(type).copyCount(); }
};

TEST_F(RailPoolSizing, EachSpotOneInHandAndTheGatesOnTheLargestStack) {
    const TeamColor Blue = TeamColor::Blue, Red = TeamColor::Red;
    // Blue: a 3 x 4 grid in phase 1, a 2 x 2 grid in phase 2: 16 spots, 12 in the largest phase.
    const std::vector<Grid> blueYard = {{Blue, 1, 3, 4}, {Blue, 2, 2, 2}};
    const Gate x2{MultiplyType::Multiplication, 2}, plus5{MultiplyType::Increment, 5};
    struct Case {
        std::string what;
        std::vector<Character> characters;
        std::vector<Gate> gates;
        int blueFloor, blue, red;
    };
    const std::vector<Case> cases = {
        {"spots only", {{Blue, -1}}, {}, 0, 17, 0},
        {"x2 doubles the player's largest phase", {{Blue, -1}}, {x2}, 0, 17 + 12, 0},
        // Added first, then doubled: (12 + 5) x 2, the worst order.
        {"+5 and x2", {{Blue, -1}}, {x2, plus5}, 0, 17 + 22, 0},
        {"a computer brings its capacity", {{Red, 4}}, {x2, plus5}, 0, 17, (4 + 5) * 2 - 4},
        {"the larger capacity of a team counts", {{Red, 4}, {Red, 7}}, {x2}, 0, 17, 7},
        {"shrinking gates free rails",
         {{Blue, -1}},
         {{MultiplyType::Division, 2},
          {MultiplyType::Decrement, 3},
          {MultiplyType::Multiplication, 0.5f}},
         0,
         17,
         0},
        {"a growing division and a negative decrement",
         {{Blue, -1}},
         {{MultiplyType::Division, 0.5f}, {MultiplyType::Decrement, -3}},
         0,
         17 + (12 + 3) * 2 - 12,
         0},
        {"no character of the team, no gate rails", {}, {x2, plus5}, 0, 17, 0},
        {"a used gate adds nothing more",
         {{Blue, -1}},
         {x2, {MultiplyType::Increment, 5, true}},
         0,
         17 + 12,
         0},
        {"a larger designer count stands", {{Blue, -1}}, {}, 40, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage(blueYard, c.characters, c.gates, c.blueFloor);
        EXPECT_EQ(Copies(Pools::Types::RailBlue), c.blue);
        EXPECT_EQ(Copies(Pools::Types::RailRed), c.red);
        EXPECT_EQ(Copies(Pools::Types::RailGreen), 0);
        // Every spot holds its rail and the pool still has the one in hand.
        EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), 12);
    }
}

TEST_F(RailPoolSizing, AGateWhoseArithmeticRunsAwayAsksForABoundedNumber) {
    Stage({{TeamColor::Blue, 1, 2, 2}}, {{TeamColor::Blue, -1}},
          {{MultiplyType::Multiplication, 1e30f}, {MultiplyType::Increment, 1e30f}});
    const RailPoolSizes sizes = RailPoolSizes::OfRunningScene();
    EXPECT_EQ(sizes.RailsFor(Pools::Types::RailBlue), RailPoolSizes::kMostRails);
}

}  // namespace
