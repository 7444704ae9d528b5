/*
 * Builds meshes and checks them by geometry instead of by stored vertex lists. The helpers test
 * three separate things: that the surface has no holes, that its triangles face outward, and that
 * its normals agree with its faces. Solids go through all three along with volume and size, while
 * open surfaces have no inside and are checked by their normals and extent. The remaining tests
 * cover appending, validation messages and the change counter of MeshFilter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/Engine.h"
#include "platform/Mesh.h"

namespace {

// Vertices of split (hard) edges share a position; weld them to check the surface's topology.
using Key = std::tuple<long, long, long>;
// Rounds to a grid of 0.0001 units, which gives integers that compare exactly as map keys. Without
// it, tiny float differences between copies of a corner would look like holes.
Key Weld(Vec3 p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Every directed edge is matched by the same edge running the other way: no holes, no flips.
bool IsClosed(const Mesh& mesh, std::string& why) {
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const Key a = Weld(mesh.positions[mesh.indices[t + k]]);
            // The modulo closes the triangle: the edges run 0 to 1, 1 to 2 and 2 back to 0.
            const Key b = Weld(mesh.positions[mesh.indices[t + (k + 1) % 3]]);
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        // A missing twin means a hole, and a flipped triangle makes the counts differ. Comparing
        // counts also lets more than two triangles meet at one edge, as long as both directions
        // balance.
        if (back == edges.end() || back->second != count) {
            why = "an edge has no opposite twin";
            return false;
        }
    }
    return true;
}

// Signed volume by the divergence theorem: positive only if the triangles face outward.
double SignedVolume(const Mesh& mesh) {
    double v = 0.0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]];
        const Vec3 b = mesh.positions[mesh.indices[t + 1]];
        const Vec3 c = mesh.positions[mesh.indices[t + 2]];
        // Each term is six times the signed volume of the tetrahedron between the triangle and the
        // world origin. On a closed mesh the parts outside cancel, so the mesh may lie anywhere.
        v += Vec3::Dot(a, Vec3::Cross(b, c));
    }
    return v / 6.0;
}

// The fraction of triangle corners whose vertex normal disagrees with the face (none should).
int NormalsAgainstFaces(const Mesh& mesh) {
    // Corners are counted, not triangles, so one fully flipped triangle adds 3.
    int bad = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]];
        const Vec3 face = Vec3::Cross(mesh.positions[mesh.indices[t + 1]] - a,
                                      mesh.positions[mesh.indices[t + 2]] - a)
                              .normalized();
        for (int k = 0; k < 3; ++k) {
            // A normal at a right angle to its face counts as wrong too.
            if (Vec3::Dot(face, mesh.normals[mesh.indices[t + k]]) <= 0.0f)
                ++bad;
        }
    }
    return bad;
}

Mesh ExtrudedBar() {
    // One rail profile swept along a straight 10-unit run: a 0.2 x 0.3 x 10 bar.
    const ExtrusionShape bar{{{-0.1f, 0}, {0.1f, 0}, {0.1f, 0.3f}, {-0.1f, 0.3f}}, true, true};
    std::vector<ExtrusionFrame> frames;
    for (int i = 0; i <= 4; ++i) {
        // Five frames 2.5 apart make four segments with a total length of 10. The inner rings must
        // join without gaps or extra walls for the bar to pass as closed.
        frames.push_back({{0, 0, 2.5f * i}, Vec3::right(), Vec3::up(), static_cast<float>(i)});
    }
    // The span views the single local shape in place, so the shape has to live until Extrude
    // returns.
    return MeshBuilder::Extrude(std::span(&bar, 1), frames);
}

Mesh ClockwiseExtrusion() {
    // Same bar, outline listed the other way round: must still face outward.
    const ExtrusionShape bar{{{-0.1f, 0}, {-0.1f, 0.3f}, {0.1f, 0.3f}, {0.1f, 0}}, true, true};
    const ExtrusionFrame frames[] = {{{0, 0, 0}, Vec3::right(), Vec3::up(), 0},
                                     {{0, 0, 10}, Vec3::right(), Vec3::up(), 1}};
    return MeshBuilder::Extrude(std::span(&bar, 1), frames);
}

}  // namespace

TEST(Mesh, SolidBuildersAreClosedOutwardAndMatchTheirVolume) {
    const float pi = MathF::PI;
    struct Case {
        const char* name;
        Mesh mesh;
        double volume;
        double tolerance;  // faceted curves fall a little short of the true volume
        Vec3 size;
    };
    // The capsule's height of 3 includes its caps: the straight part is 3 - 2 * 0.5 = 2 long, and
    // the two caps together make one sphere of radius 0.5.
    const Case cases[] = {
        {"box", MeshBuilder::Box({1, 2, 3}), 6.0, 1e-4, {1, 2, 3}},
        {"cylinder", MeshBuilder::Cylinder(0.5f, 2.0f, 48), pi * 0.25 * 2.0, 0.01, {1, 2, 1}},
        {"sphere", MeshBuilder::Sphere(1.0f, 48, 24), 4.0 / 3.0 * pi, 0.03, {2, 2, 2}},
        {"capsule",
         MeshBuilder::Capsule(0.5f, 3.0f, 48, 24),
         pi * 0.25 * 2.0 + 4.0 / 3.0 * pi * 0.125,
         0.03,
         {1, 3, 1}},
        {"extruded bar", ExtrudedBar(), 0.2 * 0.3 * 10.0, 1e-4, {0.2f, 0.3f, 10}},
        {"clockwise outline", ClockwiseExtrusion(), 0.2 * 0.3 * 10.0, 1e-4, {0.2f, 0.3f, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_TRUE(c.mesh.IsValid(&why)) << why;
        EXPECT_TRUE(IsClosed(c.mesh, why)) << why;
        const double v = SignedVolume(c.mesh);
        EXPECT_GT(v, 0.0) << "triangles face inward";
        // The tolerance is a share of the volume, so 0.01 for the cylinder allows an error of one
        // percent.
        EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        EXPECT_EQ(NormalsAgainstFaces(c.mesh), 0);
        const Vec3 size = c.mesh.bounds.size();
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f);
        for (Vec3 n : c.mesh.normals)
            EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    }
}

TEST(Mesh, OpenSurfacesFaceUp) {
    const std::vector<ExtrusionShape> ribbon = MeshBuilder::RibbonProfile(2.0f);
    // The ribbon is 2 wide along x and runs 5 along z, which is where its expected extent comes
    // from.
    const ExtrusionFrame frames[] = {{{0, 0, 0}, Vec3::right(), Vec3::up(), 0},
                                     {{0, 0, 5}, Vec3::right(), Vec3::up(), 1}};
    struct Case {
        const char* name;
        Mesh mesh;
        Vec2 extentXZ;
    };
    const Case cases[] = {
        {"plane", MeshBuilder::Plane({4, 2}, 3, 2), {4, 2}},
        {"ribbon", MeshBuilder::Extrude(ribbon, frames), {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty mesh would pass the normal checks below without testing anything, so the case
        // stops here.
        ASSERT_GT(c.mesh.triangleCount(), 0);
        // The stored normals agree with the faces and also point up, so together the two checks
        // prove the triangles themselves face up.
        EXPECT_EQ(NormalsAgainstFaces(c.mesh), 0);
        for (Vec3 n : c.mesh.normals)
            EXPECT_NEAR(n.y, 1.0f, 1e-5f);
        EXPECT_NEAR(c.mesh.bounds.size().x, c.extentXZ.x, 1e-4f);
        EXPECT_NEAR(c.mesh.bounds.size().z, c.extentXZ.y, 1e-4f);
    }
}

TEST(Mesh, AppendMovesVerticesAndKeepsIndicesInRange) {
    Mesh a = MeshBuilder::Box();
    Mesh b = MeshBuilder::Box();
    b.SetColor(Color::red());
    // The appended box is scaled to 2 units and centred at x = 5, so it spans 4 to 6. A quarter
    // turn leaves a cube's outline as it was.
    a.Append(b, Mat4::TRS({5, 0, 0}, Quat::Euler(0, 90, 0), {2, 2, 2}));
    std::string why;
    ASSERT_TRUE(a.IsValid(&why)) << why;
    // A box has 24 vertices, since each of its 8 corners is split for the 3 faces that meet there.
    // Two boxes make 48.
    EXPECT_EQ(a.vertexCount(), 48);
    EXPECT_EQ(a.colors.front(), Color::white());
    EXPECT_EQ(a.colors.back(), Color::red());
    EXPECT_NEAR(a.bounds.max.x, 6.0f, 1e-4f);
    EXPECT_EQ(NormalsAgainstFaces(a), 0);
    // Doubling each side multiplies the volume by 8, so the sum is 1 + 8.
    EXPECT_NEAR(SignedVolume(a), 1.0 + 8.0, 1e-3);
}

TEST(Mesh, IsValidNamesTheBrokenPart) {
    Mesh m = MeshBuilder::Box();
    // Three indices are added so that the count stays a multiple of three and the only thing wrong
    // is the 1000, far beyond the box's 24 vertices.
    m.indices.push_back(1000);
    m.indices.push_back(0);
    m.indices.push_back(1);
    std::string why;
    EXPECT_FALSE(m.IsValid(&why));
    EXPECT_NE(why.find("out of range"), std::string::npos) << why;
    m = MeshBuilder::Box();
    // One normal fewer than there are positions breaks the rule that each vertex has its own.
    m.normals.pop_back();
    EXPECT_FALSE(m.IsValid(&why));
    EXPECT_NE(why.find("normals"), std::string::npos) << why;
}

TEST(Mesh, MeshFilterCountsEveryChange) {
    Engine engine;
    SceneObject& o = SceneObject::Create("Track");
    MeshFilter& filter = o.AddComponent<MeshFilter>();
    EXPECT_EQ(filter.changeCount(), 0u);
    auto box = std::make_shared<const Mesh>(MeshBuilder::Box());
    filter.SetMesh(box);
    // Setting the same mesh again still counts, so the counter tracks calls and not whether the
    // pointer differs.
    filter.SetMesh(box);
    EXPECT_EQ(filter.changeCount(), 2u);
    // The filter hands back the very mesh it was given, not a copy.
    EXPECT_EQ(filter.mesh().get(), box.get());
}
