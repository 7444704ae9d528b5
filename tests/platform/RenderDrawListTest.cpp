// Building draw batches from mesh renderers: instancing where a mesh is drawn often, merging in
// world space where it is not, colours per object, shadow casters first, transparency order,
// what is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/render/DrawList.h"

namespace {

struct RenderDrawList : public ::testing::Test {
    Engine engine;
    DrawList list;
    std::shared_ptr<const Mesh> box = std::make_shared<const Mesh>(MeshBuilder::Box());
    std::shared_ptr<const Mesh> ball = std::make_shared<const Mesh>(MeshBuilder::Sphere());

    void SetUp() override {
        engine.SetBuildList({{"Empty", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    MeshRenderer& Add(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material,
                      Vec3 position) {
        SceneObject& o = SceneObject::Create("Thing");
        o.SetPosition(position);
        o.AddComponent<MeshFilter>().SetMesh(std::move(mesh));
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(std::move(material));
        return r;
    }
    void Clear() {
        for (MeshRenderer* r : std::vector<MeshRenderer*>(MeshRenderer::active()))
            Destroy(&r->sceneObject());
        engine.RunFrames(1);
    }
    // Every colour a batch draws, with the x of the object (instanced) or vertex (merged).
    std::vector<std::pair<float, Color>> Colours(const DrawBatch& b) const {
        std::vector<std::pair<float, Color>> out;
        for (int i = b.first; i < b.first + b.count; ++i) {
            if (b.merged()) {
                const MergedVertex& v = list.mergedVertices()[list.mergedIndices()[i]];
                out.emplace_back(v.position.x, v.color);
            } else {
                const DrawInstance& d = list.instances()[static_cast<size_t>(i)];
                out.emplace_back(d.matrix.m[12], d.color);
            }
        }
        return out;
    }
};

// Rails of three colours: a few are merged, many are instanced; either way one draw, each object
// in its own colour.
TEST_F(RenderDrawList, DrawsFollowLooksNotObjectsOrColours) {
    const Color colours[] = {TeamColors::Blue, TeamColors::Red, TeamColors::Green};
    std::vector<std::shared_ptr<Material>> materials;
    for (Color c : colours)
        materials.push_back(Material::Create("Rail", c));
    for (int count : {3, 30, 300}) {
        for (int i = 0; i < count; ++i) {
            Add(box, materials[static_cast<size_t>(i) % 3], {static_cast<float>(i) * 3, 0, 0});
        }
        list.Build(MeshRenderer::active(), Vec3::zero());
        SCOPED_TRACE(std::to_string(count) + " rails");
        ASSERT_EQ(list.batchCount(), 1);
        const DrawBatch& b = list.opaque().front();
        EXPECT_EQ(b.merged(), count * 24 < DrawList::kInstanceVertices);
        EXPECT_EQ(b.objects, count);
        EXPECT_EQ(list.objectCount(), count);
        EXPECT_EQ(list.drawCalls(), 2) << "the batch and its shadow";
        for (const auto& [x, c] : Colours(b)) {
            const Color want = colours[static_cast<int>(std::lround(x / 3)) % 3];
            ASSERT_EQ(c.r, want.r) << x;
            ASSERT_EQ(c.b, want.b) << x;
        }
        Clear();
    }
}

TEST_F(RenderDrawList, OnlyWhatTheShaderCannotVaryPerObjectSplitsDraws) {
    auto red = Material::Create("Red", TeamColors::Red);
    auto unlit = Material::Create("Unlit", TeamColors::Red);
    unlit->lit = false;
    auto striped = Material::Create("Striped", TeamColors::Red);
    striped->mainTexture = MaterialTexture::Stripes;
    auto scrolled = Material::Create("Scrolled", TeamColors::Red);
    scrolled->mainTexture = MaterialTexture::Stripes;
    scrolled->mainTextureOffset = {0.5f, 0};
    Add(box, red, {});
    Add(ball, Material::Create("Blue", TeamColors::Blue), {});  // other mesh, other colour
    Add(box, red, {}).castShadows = false;                      // a prefix of the same draw
    Add(box, unlit, {});
    Add(box, striped, {});
    Add(box, scrolled, {});
    Add(box, red, {}).receiveShadows = false;
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.batchCount(), 5) << "lit, unlit, striped, scrolled, no shadows received";
    EXPECT_EQ(list.objectCount(), 7);
}

// Casters red, the others blue: one draw, the red ones first.
TEST_F(RenderDrawList, ShadowCastersComeFirstInEachDraw) {
    auto red = Material::Create("Red", TeamColors::Red);
    auto blue = Material::Create("Blue", TeamColors::Blue);
    for (int count : {4, 200}) {
        for (int i = 0; i < count; ++i) {
            const bool casts = i % 2 == 0;
            Add(box, casts ? red : blue, {static_cast<float>(i), 0, 0}).castShadows = casts;
        }
        list.Build(MeshRenderer::active(), Vec3::zero());
        ASSERT_EQ(list.batchCount(), 1);
        const DrawBatch& b = list.opaque().front();
        const int perObject = b.merged() ? static_cast<int>(box->indices.size()) : 1;
        EXPECT_EQ(b.shadowCount, count / 2 * perObject) << count;
        const auto colours = Colours(b);
        for (size_t i = 0; i < colours.size(); ++i) {
            const bool caster = static_cast<int>(i) < b.shadowCount;
            ASSERT_EQ(colours[i].second.r, caster ? TeamColors::Red.r : TeamColors::Blue.r)
                << count << " at " << i;
        }
        Clear();
    }
}

// A merged object's vertices are where the instanced one would put them, normals included, also
// under a mirroring scale.
TEST_F(RenderDrawList, MergedVerticesAreInWorldSpace) {
    auto red = Material::Create("Red", TeamColors::Red);
    red->emission = Color(0.1f, 0.2f, 0.3f);
    struct Case {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const Case cases[] = {
        {{5, 1, 2}, Quat::Euler(0, 90, 0), {1, 1, 1}},
        {{0, 0, 0}, Quat(), {2, 1, 0.5f}},
        {{-3, 0, 1}, Quat::Euler(30, 0, 45), {-1, 1, 1}},
    };
    for (const Case& c : cases) {
        MeshRenderer& r = Add(box, red, c.position);
        r.sceneObject().SetRotation(c.rotation);
        r.sceneObject().SetLocalScale(c.scale);
        list.Build(MeshRenderer::active(), Vec3::zero());
        ASSERT_EQ(list.batchCount(), 1);
        ASSERT_TRUE(list.opaque().front().merged());
        const Mat4& m = r.sceneObject().localToWorldMatrix();
        const Mat4 normalMatrix = m.inverse();
        ASSERT_EQ(list.mergedVertices().size(), box->positions.size());
        for (size_t i = 0; i < box->positions.size(); ++i) {
            const MergedVertex& v = list.mergedVertices()[i];
            const Vec3 want = m.MultiplyPoint(box->positions[i]);
            EXPECT_NEAR(Vec3::Distance(v.position, want), 0.0f, 1e-5f);
            // The inverse transpose: n' = (M^-1)^T n, read as n . columns of M^-1.
            const Vec3 n = box->normals[i];
            const float* inv = normalMatrix.m;
            Vec3 wantNormal{inv[0] * n.x + inv[1] * n.y + inv[2] * n.z,
                            inv[4] * n.x + inv[5] * n.y + inv[6] * n.z,
                            inv[8] * n.x + inv[9] * n.y + inv[10] * n.z};
            wantNormal = wantNormal.normalized();
            EXPECT_NEAR(Vec3::Distance(v.normal, wantNormal), 0.0f, 1e-4f) << i;
            EXPECT_FLOAT_EQ(v.emission.b, 0.3f);
        }
        EXPECT_EQ(list.mergedIndices(), box->indices);
        Clear();
    }
}

// What stands still is not merged again: the next build rewrites only what moved, and the
// stream reads as if it had been built afresh.
TEST_F(RenderDrawList, OnlyWhatChangedIsMergedAgain) {
    auto red = Material::Create("Red", TeamColors::Red);
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(&Add(box, red, {static_cast<float>(i) * 2, 0, 0}));
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.rewrittenVertices(), (std::pair<size_t, size_t>{0, 4 * box->positions.size()}));
    const std::vector<MergedVertex> first = list.mergedVertices();

    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.rewrittenVertices().first, list.rewrittenVertices().second) << "nothing moved";
    EXPECT_EQ(list.rewrittenIndices().first, list.rewrittenIndices().second);

    // The third box moves: its vertices only.
    boxes[2]->sceneObject().SetPosition({4, 3, 0});
    list.Build(MeshRenderer::active(), Vec3::zero());
    const size_t n = box->positions.size();
    EXPECT_EQ(list.rewrittenVertices(), (std::pair<size_t, size_t>{2 * n, 3 * n}));
    EXPECT_NEAR(list.mergedVertices()[2 * n].position.y - first[2 * n].position.y, 3.0f, 1e-5f);
    EXPECT_EQ(list.mergedVertices()[3 * n].position.x, first[3 * n].position.x);

    // A colour change is a change; one fewer object shifts the rest, which are merged anew.
    red->color = TeamColors::Green;
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.rewrittenVertices(), (std::pair<size_t, size_t>{0, 4 * n}));
    Destroy(&boxes[0]->sceneObject());
    engine.RunFrames(1);
    list.Build(MeshRenderer::active(), Vec3::zero());
    ASSERT_EQ(list.mergedVertices().size(), 3 * n);
    EXPECT_EQ(list.rewrittenVertices(), (std::pair<size_t, size_t>{0, 3 * n}));
    EXPECT_NEAR(list.mergedVertices()[0].position.x, first[n].position.x, 1e-5f);
    EXPECT_EQ(list.mergedVertices()[0].color.g, TeamColors::Green.g);
}

TEST_F(RenderDrawList, TransparentObjectsComeLastFarthestFirst) {
    auto ghost = Material::Create("Ghost", Color(1, 1, 1, 0.4f), true);
    auto glow = Material::Create("Glow", Color(1, 1, 0, 0.5f), true);
    glow->lit = false;
    auto solid = Material::Create("Solid", TeamColors::Blue);
    Add(box, ghost, {0, 0, 5});
    Add(box, solid, {0, 0, 1});
    Add(box, ghost, {0, 0, 20});
    Add(box, ghost, {0, 0, 10});
    list.Build(MeshRenderer::active(), Vec3::zero());
    ASSERT_EQ(list.opaque().size(), 1u);
    // Neighbours of one look share a draw; their triangles keep the order.
    ASSERT_EQ(list.transparent().size(), 1u);
    const auto order = [&] {
        std::vector<float> z;
        for (const DrawBatch& b : list.transparent()) {
            EXPECT_EQ(b.shadowCount, 0);
            for (int i = b.first; i < b.first + b.count; i += 36)
                z.push_back(std::round(list.mergedVertices()[list.mergedIndices()[i]].position.z));
        }
        return z;
    };
    EXPECT_EQ(order(), (std::vector<float>{20, 10, 5}));
    EXPECT_FLOAT_EQ(
        list.mergedVertices()[list.mergedIndices()[list.transparent()[0].first]].color.a, 0.4f);

    // Seen from the other side the order turns round.
    list.Build(MeshRenderer::active(), Vec3(0, 0, 40));
    EXPECT_EQ(order(), (std::vector<float>{5, 10, 20}));

    // Another look in between splits the draws without changing the order.
    Add(box, glow, {0, 0, 15});
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.transparent().size(), 3u);
    EXPECT_EQ(order(), (std::vector<float>{20, 15, 10, 5}));

    // A transparent material at full alpha is drawn with the opaque ones.
    ghost->color.a = 1.0f;
    glow->color.a = 1.0f;
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_TRUE(list.transparent().empty());
}

// A mesh too large to merge every frame keeps a draw of its own.
TEST_F(RenderDrawList, LargeMeshesAreNotMerged) {
    const auto large = std::make_shared<const Mesh>(MeshBuilder::Sphere(1.0f, 96, 48));
    ASSERT_GT(large->positions.size(), static_cast<size_t>(DrawList::kMergeMaxVertices));
    Add(large, Material::Create("Hill", Color::grey()), {});
    Add(large, Material::Create("Sea", Color(0, 0, 1, 0.5f), true), {});
    Add(box, Material::Create("Rock", Color::grey()), {});
    list.Build(MeshRenderer::active(), Vec3::zero());
    ASSERT_EQ(list.opaque().size(), 2u);
    int instanced = 0;
    for (const DrawBatch& b : list.opaque())
        instanced += b.merged() ? 0 : 1;
    EXPECT_EQ(instanced, 1);
    ASSERT_EQ(list.transparent().size(), 1u);
    EXPECT_FALSE(list.transparent().front().merged());
    EXPECT_EQ(list.mergedVertices().size(), box->positions.size());
}

TEST_F(RenderDrawList, SkipsWhatCannotBeDrawn) {
    auto red = Material::Create("Red", TeamColors::Red);
    Add(nullptr, red, {});                         // no mesh
    Add(std::make_shared<const Mesh>(), red, {});  // empty mesh
    Add(box, nullptr, {});                         // no material
    SceneObject& bare = SceneObject::Create("No filter");
    bare.AddComponent<MeshRenderer>().SetSharedMaterial(red);
    Add(box, red, {}).SetEnabled(false);               // switched off
    Add(box, red, {}).sceneObject().SetActive(false);  // inactive object
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.batchCount(), 0);
    EXPECT_EQ(list.objectCount(), 0);
    EXPECT_EQ(list.drawCalls(), 0);
}

}  // namespace
