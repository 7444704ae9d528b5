// Building draw batches from mesh renderers: instancing, transparency order, what is skipped.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/render/DrawList.h"

namespace {

// One DrawList serves several Build calls within a test, so each Build must replace the earlier
// result. The meshes are shared pointers because objects are batched by mesh identity.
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
    // A null mesh or material is passed on as it is, which the skipping test relies on. The
    // returned renderer lets a test change flags before Build reads them.
    MeshRenderer& Add(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material,
                      Vec3 position) {
        SceneObject& o = SceneObject::Create("Thing");
        o.SetPosition(position);
        o.AddComponent<MeshFilter>().SetMesh(std::move(mesh));
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(std::move(material));
        return r;
    }
    int Instances(const std::vector<DrawBatch>& batches) const {
        int n = 0;
        for (const DrawBatch& b : batches)
            n += b.instanceCount;
        return n;
    }
};

TEST_F(RenderDrawList, BatchesFollowLooksNotObjects) {
    const auto colours = {TeamColors::Blue, TeamColors::Red, TeamColors::Green};
    std::vector<std::shared_ptr<Material>> materials;
    for (Color c : colours)
        materials.push_back(Material::Create("Rail", c));
    for (int count : {3, 30, 300}) {
        for (int i = 0; i < count; ++i) {
            // The x position equals the index, so x % 3 later recovers the material: object 7 gets
            // material 1, and 7 % 3 is 1.
            Add(box, materials[static_cast<size_t>(i) % 3], {static_cast<float>(i), 0, 0});
        }
        list.Build(MeshRenderer::active(), Vec3::zero());
        EXPECT_EQ(list.batchCount(), 3) << count << " rails";
        EXPECT_EQ(list.instanceCount(), count);
        EXPECT_EQ(Instances(list.opaque()), count);
        // Each batch's matrices are its own objects'.
        for (const DrawBatch& b : list.opaque()) {
            for (int i = 0; i < b.instanceCount; ++i) {
                // Elements 12, 13 and 14 of the matrix hold the translation, so m[12] is the
                // object's x and m[14], used further down, its z.
                const float x =
                    list.instanceMatrices()[static_cast<size_t>(b.firstInstance + i)].m[12];
                EXPECT_EQ(static_cast<int>(x) % 3, b.material == materials[0].get()   ? 0
                                                   : b.material == materials[1].get() ? 1
                                                                                      : 2);
            }
        }
        // Walks a copy, so the loop stays valid even if the active list changes. The frame
        // afterwards carries out the destruction; without it the second round would count 33
        // instances instead of 30.
        for (MeshRenderer* r : std::vector<MeshRenderer*>(MeshRenderer::active())) {
            Destroy(&r->sceneObject());
        }
        engine.RunFrames(1);
    }
}

TEST_F(RenderDrawList, MeshMaterialAndShadowFlagSplitBatches) {
    auto red = Material::Create("Red", TeamColors::Red);
    Add(box, red, {});
    Add(box, red, {});
    Add(ball, red, {});
    Add(box, Material::Create("Red too", TeamColors::Red), {});  // equal colour, other material
    Add(box, red, {}).castShadows = false;
    list.Build(MeshRenderer::active(), Vec3::zero());
    // The first two boxes share a batch. The ball, the box with the other material and the box
    // without a shadow each need their own, which makes four batches for five instances.
    EXPECT_EQ(list.batchCount(), 4);
    EXPECT_EQ(list.instanceCount(), 5);
}

TEST_F(RenderDrawList, TransparentObjectsComeLastFarthestFirst) {
    auto ghost = Material::Create("Ghost", Color(1, 1, 1, 0.4f), true);
    auto solid = Material::Create("Solid", TeamColors::Blue);
    // The ghosts are added as 5, 20, 10, which is neither sorted order, so insertion order cannot
    // pass for the expected result.
    Add(box, ghost, {0, 0, 5});
    Add(box, solid, {0, 0, 1});
    Add(box, ghost, {0, 0, 20});
    Add(box, ghost, {0, 0, 10});
    list.Build(MeshRenderer::active(), Vec3::zero());
    ASSERT_EQ(list.opaque().size(), 1u);
    ASSERT_EQ(Instances(list.transparent()), 3);
    std::vector<float> order;
    for (const DrawBatch& b : list.transparent()) {
        for (int i = 0; i < b.instanceCount; ++i) {
            order.push_back(
                list.instanceMatrices()[static_cast<size_t>(b.firstInstance + i)].m[14]);
        }
    }
    EXPECT_EQ(order, (std::vector<float>{20, 10, 5}));

    // Seen from the other side the order turns round.
    list.Build(MeshRenderer::active(), Vec3(0, 0, 40));
    EXPECT_EQ(list.instanceMatrices()[static_cast<size_t>(list.transparent().front().firstInstance)]
                  .m[14],
              5);

    // A transparent material at full alpha is drawn with the opaque ones.
    ghost->color.a = 1.0f;
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_TRUE(list.transparent().empty());
}

TEST_F(RenderDrawList, SkipsWhatCannotBeDrawn) {
    auto red = Material::Create("Red", TeamColors::Red);
    Add(nullptr, red, {});                         // no mesh
    Add(std::make_shared<const Mesh>(), red, {});  // empty mesh
    Add(box, nullptr, {});                         // no material
    SceneObject& bare = SceneObject::Create("No filter");
    // This object has no MeshFilter at all, unlike the first case, whose filter holds a null mesh.
    // Both must be handled before the mesh is read.
    bare.AddComponent<MeshRenderer>().SetSharedMaterial(red);
    // This renderer and the next are already missing from the active list, so Build does not get
    // to see them.
    Add(box, red, {}).SetEnabled(false);               // switched off
    Add(box, red, {}).sceneObject().SetActive(false);  // inactive object
    list.Build(MeshRenderer::active(), Vec3::zero());
    EXPECT_EQ(list.batchCount(), 0);
    EXPECT_EQ(list.instanceCount(), 0);
}

}  // namespace
