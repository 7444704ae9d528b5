// Team colours painted onto a prefab's parts: procedural meshes before and after they are built,
// and a path mesh's material, recoloured and shared, see-through for a ghost.
#include <gtest/gtest.h>

#include "game/TeamPaint.h"
#include "platform/Engine.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/content/ProceduralMesh.h"

namespace {

// A mesh built before the painter runs (on the root), one built after (a child), and a renderer
// with an authored material.
class TeamPaintTest : public ::testing::Test {
protected:
    // May be called several times in one test, as the loop over the teams does. Each call replaces
    // the build list, loads the scene anew and points paint at the new painter, so parts and
    // materials fetched before a call must not be used after it.
    void Build(TeamColor team) {
        engine.SetBuildList({{"Paint", [this, team] {
                                  SceneObject& root = SceneObject::Create("Miner");
                                  root.AddComponent<ProceduralMesh>();
                                  SceneObject& shirt = SceneObject::Create("Shirt", &root);
                                  shirt.AddComponent<ProceduralMesh>();
                                  SceneObject& track = SceneObject::Create("Ghost", &root);
                                  track.AddComponent<MeshFilter>();
                                  auto authored = Material::Create("Track", Color::white());
                                  authored->mainTexture = MaterialTexture::Stripes;
                                  track.AddComponent<MeshRenderer>().SetSharedMaterial(authored);
                                  paint = &root.AddComponent<TeamPaint>();
                                  paint->teamColor = team;
                                  // After the target come the opacity and then a brightness
                                  // factor, both 1 when left out. The root is therefore opaque at
                                  // half brightness, the shirt takes the plain team colour and the
                                  // track is painted at 0.4 opacity. The tests address the parts
                                  // by this order.
                                  paint->parts = {{&root, 1.0f, 0.5f}, {&shirt}, {&track, 0.4f}};
                              }}});
        engine.LoadScene(0);
        // One step is enough to build the meshes and paint them, and its length of zero means that
        // no game time passes.
        engine.Step(0.0);
    }
    // The object must have a MeshRenderer with a material, since neither pointer is checked. It
    // returns the shared material itself, so what is read is what is drawn now.
    static const Material& Look(const SceneObject& o) {
        return *o.GetComponent<MeshRenderer>()->sharedMaterial();
    }
    // Index 0 is the root, 1 the shirt and 2 the ghost, as listed in Build.
    const SceneObject& Part(int i) const { return *paint->parts[static_cast<size_t>(i)].target; }
    static void ExpectColor(Color a, Color b) {
        EXPECT_NEAR(a.r, b.r, 1e-5f);
        EXPECT_NEAR(a.g, b.g, 1e-5f);
        EXPECT_NEAR(a.b, b.b, 1e-5f);
        EXPECT_NEAR(a.a, b.a, 1e-5f);
    }

    Engine engine;
    TeamPaint* paint = nullptr;
};

TEST_F(TeamPaintTest, EachTeamsColourReachesEveryPart) {
    struct Case {
        TeamColor team;
        Color color;
    };
    for (const Case& c :
         {Case{TeamColor::Blue, TeamColors::Blue}, Case{TeamColor::Red, TeamColors::Red},
          Case{TeamColor::Green, TeamColors::Green}, Case{TeamColor::Grey, TeamColors::Grey}}) {
        SCOPED_TRACE(static_cast<int>(c.team));
        Build(c.team);
        const Color full = c.color;
        // Brightness scales red, green and blue but not alpha. A team colour with red 0.8, for
        // instance, would give 0.4 here with alpha still 1.
        ExpectColor(Look(Part(0)).color, Color(full.r * 0.5f, full.g * 0.5f, full.b * 0.5f, 1));
        ExpectColor(Look(Part(1)).color, full);
        EXPECT_FALSE(Look(Part(1)).transparent);
        const Material& ghost = Look(Part(2));
        // Opacity goes into alpha alone and leaves the colour at full strength. An alpha below 1
        // must also mark the material as transparent, which the opaque shirt is not.
        ExpectColor(ghost.color, Color(full.r, full.g, full.b, 0.4f));
        EXPECT_TRUE(ghost.transparent);
        EXPECT_EQ(ghost.mainTexture, MaterialTexture::Stripes);  // the rest of the look is kept
    }
}

// Painting again must start from the team's colour and not from what is already on the part.
// Otherwise the root, at half brightness, would drop to a quarter on the second paint and the
// ghost would collect new materials with each change.
TEST_F(TeamPaintTest, RepaintingChangesTeamAndSharesMaterials) {
    Build(TeamColor::Blue);
    paint->teamColor = TeamColor::Red;
    paint->Paint();
    ExpectColor(Look(Part(1)).color, TeamColors::Red);
    ExpectColor(Look(Part(0)).color, Color(TeamColors::Red.r * 0.5f, TeamColors::Red.g * 0.5f,
                                           TeamColors::Red.b * 0.5f, 1));
    paint->teamColor = TeamColor::Blue;  // back and forth: the same materials, not copies of copies
    paint->Paint();
    // Kept as a pointer to the material, so the later comparison asks for the very same object. An
    // equal-looking copy would fail.
    const auto blue = Part(2).GetComponent<MeshRenderer>()->sharedMaterial();
    paint->teamColor = TeamColor::Red;
    paint->Paint();
    paint->teamColor = TeamColor::Blue;
    paint->Paint();
    EXPECT_EQ(Part(2).GetComponent<MeshRenderer>()->sharedMaterial(), blue);
    paint->teamColor = TeamColor::Red;
    paint->Paint();
    // A second painter asking for the same look gets the same materials, so they batch.
    SceneObject& copy = Instantiate(paint->sceneObject());
    // Both sides are Red by now and are compared by pointer, because equal colours in separate
    // materials would not be shared between the two miners.
    EXPECT_EQ(copy.Find("Shirt")->GetComponent<MeshRenderer>()->sharedMaterial(),
              Part(1).GetComponent<MeshRenderer>()->sharedMaterial());
    EXPECT_EQ(copy.Find("Ghost")->GetComponent<MeshRenderer>()->sharedMaterial(),
              Part(2).GetComponent<MeshRenderer>()->sharedMaterial());
}

TEST_F(TeamPaintTest, APartWithNothingToPaintIsAContentError) {
    Build(TeamColor::Blue);
    SceneObject& bare = SceneObject::Create("Bare", &paint->sceneObject());
    // Build listed three parts, so this one gets index 3, the number expected in the error's
    // field. The new object has no components that can take a colour.
    paint->parts.push_back({&bare});
    FieldContext context("miner.json");
    paint->CheckContent(context);
    // Exactly one error means that the three good parts pass the check. It is an ASSERT because
    // the lines below read the first error.
    ASSERT_EQ(context.errors().size(), 1u);
    EXPECT_EQ(context.errors()[0].field, "parts[3].target");
    EXPECT_NE(context.errors()[0].message.find("\"Bare\" has neither"), std::string::npos);
}

}  // namespace
