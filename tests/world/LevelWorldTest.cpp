// The world around a race: built for every race level from the skeleton's world prefab, its
// theme changing what stands there, the yards marked in their team colours, the sky following
// the camera, and nothing of the race's random sequence spent on it.

#include <gtest/gtest.h>

#include <cmath>

#include "game/Team.h"
#include "game/TeamPaint.h"
#include "platform/Mesh.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "rails/RailSpawnerSpawner.h"
#include "support/ShippedContent.h"
#include "world/LevelWorld.h"

namespace {

class LevelWorldTest : public ShippedContent {
protected:
    LevelWorld& World() {
        LevelWorld* world = FindObjectOfType<LevelWorld>();
        if (world == nullptr)
            throw std::runtime_error("no LevelWorld in the scene");
        return *world;
    }
    static const Mesh& MeshOf(const SceneObject* part) {
        return *part->GetComponent<MeshFilter>()->mesh();
    }
    // The mean colour of the ground's top-facing vertices inside `rect` (x and z).
    static Color MeanColourIn(const Mesh& mesh, const Bounds& rect, float top) {
        Color sum(0, 0, 0, 0);
        int n = 0;
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const Vec3 p = mesh.positions[i];
            if (p.y < top || p.x < rect.min.x || p.x > rect.max.x || p.z < rect.min.z ||
                p.z > rect.max.z || mesh.normals[i].y < 0.9f)
                continue;
            sum = sum + mesh.colors[i];
            ++n;
        }
        return n == 0 ? sum : sum * (1.0f / static_cast<float>(n));
    }
};

TEST_F(LevelWorldTest, EveryRaceLevelGetsItsWorldAroundItsGround) {
    for (const char* level : {"Race1", "Race2", "Race3", "Tutorial"}) {
        SCOPED_TRACE(level);
        LoadScene(level);
        engine.Step(1.0 / 60.0);
        LevelWorld& world = World();
        SceneObject* ground = Find("Ground");
        ASSERT_NE(ground, nullptr);
        // The ground's own flat box is replaced by the tiled surface; its collider stays.
        EXPECT_FALSE(ground->GetComponent<MeshRenderer>()->enabled());
        ASSERT_NE(world.groundSurface(), nullptr);
        ASSERT_NE(world.scenery(), nullptr);
        ASSERT_NE(world.sky(), nullptr);
        for (SceneObject* part : {world.groundSurface(), world.scenery(), world.sky()}) {
            const Mesh& mesh = MeshOf(part);
            std::string why;
            EXPECT_TRUE(mesh.IsValid(&why)) << part->name() << ": " << why;
            EXPECT_GT(mesh.triangleCount(), 50) << part->name();
            EXPECT_TRUE(part->GetComponent<MeshRenderer>()->enabled());
        }
        // The surface covers the play area; the land reaches well beyond it on every side.
        const Bounds& area = world.playArea();
        const Bounds land = MeshOf(world.groundSurface()).bounds;
        EXPECT_LT(land.min.x, area.min.x - 50);
        EXPECT_GT(land.max.x, area.max.x + 50);
        EXPECT_LT(land.min.z, area.min.z - 50);
        EXPECT_GT(land.max.z, area.max.z + 50);
        // Scenery stands around the play area and never on it.
        const Mesh& scenery = MeshOf(world.scenery());
        int onTheGround = 0;
        for (Vec3 p : scenery.positions) {
            const bool inside = p.x > area.min.x + 0.6f && p.x < area.max.x - 0.6f &&
                                p.z > area.min.z + 0.6f && p.z < area.max.z - 0.6f;
            onTheGround += inside ? 1 : 0;
        }
        EXPECT_EQ(onTheGround, 0);
        // Every rail grid's yard is marked.
        EXPECT_EQ(world.markedYards(),
                  static_cast<int>(FindObjectsOfType<RailSpawnerSpawner>().size()));
    }
}

TEST_F(LevelWorldTest, YardsLeanToTheirTeamColour) {
    LoadScene("Race1");
    engine.Step(1.0 / 60.0);
    LevelWorld& world = World();
    const Mesh& surface = MeshOf(world.groundSurface());
    const float top = world.playArea().max.y;
    int checked = 0;
    for (RailSpawnerSpawner* grid : FindObjectsOfType<RailSpawnerSpawner>()) {
        const Team* team = Team::Of(*grid);
        ASSERT_NE(team, nullptr);
        Bounds rect;
        rect.Encapsulate(grid->SpotPosition(0, 0));
        rect.Encapsulate(grid->SpotPosition(grid->rows - 1, grid->columns - 1));
        const Color mean = MeanColourIn(surface, rect, top);
        const Color team_ = TeamPaint::ColorOf(team->teamColor());
        // The team's strongest channel leads the yard's tiles more than it leads bare ground.
        const Color bare = world.palette().groundColor;
        auto lead = [&](Color c) {
            if (team_.b >= team_.r && team_.b >= team_.g)
                return c.b - (c.r + c.g) * 0.5f;
            if (team_.r >= team_.g)
                return c.r - (c.g + c.b) * 0.5f;
            return c.g - (c.r + c.b) * 0.5f;
        };
        EXPECT_GT(lead(mean), lead(bare) + 0.05f)
            << grid->sceneObject().path() << " of " << TeamColorName(team->teamColor());
        ++checked;
    }
    EXPECT_GE(checked, 6);
}

TEST_F(LevelWorldTest, TheThemeChangesWhatStandsAround) {
    LoadScene("Race1");
    LevelWorld& world = World();
    // Built already at the first run: build a second world of each theme beside it.
    Bounds firstArea = world.playArea();
    ASSERT_FALSE(firstArea.empty());
    std::vector<std::pair<size_t, Color>> looks;
    for (LevelTheme theme : {LevelTheme::Quarry, LevelTheme::Desert, LevelTheme::Meadow}) {
        SceneObject& holder = SceneObject::Create("OtherWorld");
        LevelWorld& other = holder.AddComponent<LevelWorld>();
        other.palettes = world.palettes;
        other.theme = theme;
        other.Build();
        ASSERT_NE(other.scenery(), nullptr);
        looks.emplace_back(MeshOf(other.scenery()).positions.size(), other.palette().skyHorizon);
        // The haze takes the theme's horizon colour.
        EXPECT_EQ(RenderSettings::Current().fogColor, other.palette().skyHorizon);
    }
    EXPECT_NE(looks[0].first, looks[1].first);
    EXPECT_NE(looks[1].first, looks[2].first);
    EXPECT_NE(looks[0].second, looks[1].second);
    EXPECT_NE(looks[1].second, looks[2].second);
}

TEST_F(LevelWorldTest, BuildingTheWorldSpendsNothingOfTheRacesRandomness) {
    // The same seed gives the same draws after a level with its world as without one.
    Random::InitState(99);
    const float expected = Random::value();
    Stage([] {
        SceneObject& ground = SceneObject::Create("Ground");
        ground.AddComponent<MeshFilter>().SetMesh(
            std::make_shared<const Mesh>(MeshBuilder::Box(Vec3(30, 1, 60))));
        ground.AddComponent<MeshRenderer>();
        Random::InitState(99);
    });
    SceneObject& holder = SceneObject::Create("World");
    LevelWorld& world = holder.AddComponent<LevelWorld>();
    world.palettes.resize(1);
    world.Build();
    ASSERT_NE(world.scenery(), nullptr);
    EXPECT_EQ(Random::value(), expected);
}

TEST_F(LevelWorldTest, TheSkyStaysWithTheCamera) {
    LoadScene("Race2");
    Seconds(0.5f);
    LevelWorld& world = World();
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(Vec3::Distance(world.sky()->position(), camera->sceneObject().position()), 0.01f);
    // Seen from inside: every triangle of the dome faces its centre.
    const Mesh& dome = MeshOf(world.sky());
    for (size_t t = 0; t + 2 < dome.indices.size(); t += 3) {
        const Vec3 a = dome.positions[dome.indices[t]];
        const Vec3 b = dome.positions[dome.indices[t + 1]];
        const Vec3 c = dome.positions[dome.indices[t + 2]];
        ASSERT_LT(Vec3::Dot(Vec3::Cross(b - a, c - a), a + b + c), 0.0f) << "triangle " << t / 3;
    }
}

TEST_F(LevelWorldTest, AThemeWithoutAPaletteIsAContentError) {
    Stage();
    LevelWorld& world = SceneObject::Create("World").AddComponent<LevelWorld>();
    world.palettes.resize(1);
    world.palettes[0].theme = LevelTheme::Desert;
    world.theme = LevelTheme::Meadow;
    FieldContext context("scenes/x.json");
    world.CheckContent(context);
    ASSERT_FALSE(context.errors().empty());
    EXPECT_NE(context.errors().front().ToString().find("Meadow"), std::string::npos);
}

}  // namespace

namespace {

// A ground far too big (or far away) still gives a world of bounded size, built at once.
TEST_F(LevelWorldTest, AHugeGroundGivesABoundedWorld) {
    for (float side : {0.01f, 5000.0f, 1.0e7f}) {
        SCOPED_TRACE(side);
        Stage([side] {
            SceneObject& ground = SceneObject::Create("Ground");
            ground.AddComponent<MeshFilter>().SetMesh(
                std::make_shared<const Mesh>(MeshBuilder::Box(Vec3(side, 1, side))));
            ground.AddComponent<MeshRenderer>();
        });
        LevelWorld& world = SceneObject::Create("World").AddComponent<LevelWorld>();
        world.palettes.resize(1);
        world.Build();
        ASSERT_NE(world.groundSurface(), nullptr);
        EXPECT_LT(MeshOf(world.groundSurface()).vertexCount(), 400000);
        EXPECT_LT(MeshOf(world.scenery()).vertexCount(), 400000);
    }
}

}  // namespace
