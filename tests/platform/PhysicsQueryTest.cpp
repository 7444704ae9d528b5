// Scene queries: sphere overlaps by layer and trigger choice, sphere casts and rays.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestScene.h"

namespace {
// These are layer numbers, not masks; queries need them shifted, as in `1 << kRails`.
constexpr int kRails = 8;
constexpr int kOther = 9;

struct QueryFixture : ::testing::Test {
    // Around the origin: a solid and a trigger on the rail layer, a solid on another layer, and a
    // rail-layer solid out of reach.
    std::function<void()> Build() {
        // The lambda captures nothing, so tests that need one of these objects have to look it up
        // by name.
        return [] {
            MakeSphere("RailSolid", Vec3(1, 0, 0), 0.5f).SetLayer(kRails);
            MakeSphere("RailTrigger", Vec3(-1, 0, 0), 0.5f, true).SetLayer(kRails);
            MakeBox("OtherSolid", Vec3(0, 0, 1), Vec3::one()).SetLayer(kOther);
            MakeSphere("FarRail", Vec3(20, 0, 0), 0.5f).SetLayer(kRails);
        };
    }
};

TEST_F(QueryFixture, OverlapSphereByLayerAndTriggers) {
    PhysicsScene scene(Build());
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        std::vector<std::string> expected;
    };
    // The query sphere has radius 1 at the origin. It reaches both rail spheres, whose near sides
    // are at x = 0.5 and -0.5, and the box face at z = 0.5. Expected names are listed
    // alphabetically to match the sort below.
    const Case cases[] = {
        {1 << kRails, QueryTriggerInteraction::Collide, {"RailSolid", "RailTrigger"}},
        {1 << kRails, QueryTriggerInteraction::Ignore, {"RailSolid"}},
        {(1 << kRails) | (1 << kOther),
         QueryTriggerInteraction::Ignore,
         {"OtherSolid", "RailSolid"}},
        {1 << kOther, QueryTriggerInteraction::Collide, {"OtherSolid"}},
        {1 << 3, QueryTriggerInteraction::Collide, {}},
    };
    for (const Case& c : cases) {
        // Eight slots exceed the four objects in the scene, so capacity never cuts a result short
        // here.
        Collider* found[8] = {};
        const int n =
            Physics::OverlapSphereNonAlloc(Vec3::zero(), 1.0f, found, 8, c.mask, c.triggers);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(found[i]->sceneObject().name());
        // Sorting keeps the comparison independent of the order in which the overlap reports
        // colliders.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected) << "mask " << c.mask;
    }
}

TEST_F(QueryFixture, OverlapSphereStopsAtCapacityAndSeesMovedObjects) {
    PhysicsScene scene(Build());
    Collider* found[1] = {};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vec3::zero(), 1.0f, found, 1), 1);

    // Moved by code without a step in between: the query still sees the new place.
    SceneObject* far = nullptr;
    for (SceneObject* o : AllSceneObjects()) {
        if (o->name() == "FarRail")
            far = o;
    }
    ASSERT_NE(far, nullptr);
    far->SetPosition(Vec3(0, 0, -1));
    Collider* rails[8] = {};
    auto railsNear = [&] {
        return Physics::OverlapSphereNonAlloc(Vec3::zero(), 1.0f, rails, 8, 1 << kRails,
                                              QueryTriggerInteraction::Ignore);
    };
    EXPECT_EQ(railsNear(), 2);

    // Carried by a parent that moves, there and back again, and again after a step.
    SceneObject& holder = SceneObject::Create("Holder");
    holder.SetPosition(Vec3(40, 0, 0));
    SceneObject& carried = MakeSphere("Carried", Vec3(40, 0, 0), 0.5f);
    carried.SetLayer(kRails);
    carried.SetParent(&holder);
    EXPECT_EQ(railsNear(), 2);
    for (int round = 0; round < 2; ++round) {
        holder.SetPosition(Vec3(0, -1, 0));
        EXPECT_EQ(railsNear(), 3) << round;
        holder.SetPosition(Vec3(40, 0, 0));
        EXPECT_EQ(railsNear(), 2) << round;
        scene.Steps(1);
    }

    // Carried with nothing of it in the world (its collider off, its body kinematic), moved
    // meanwhile, then back in: it is where it is now, and follows later moves again.
    carried.AddComponent<Rigidbody>().SetIsKinematic(true);
    Collider* collider = carried.GetComponent<Collider>();
    collider->SetEnabled(false);
    for (int i = 0; i < 3; ++i) {
        holder.SetPosition(Vec3(30.0f + i, 0, 0));
        scene.Steps(1);
    }
    holder.SetPosition(Vec3(0, -1, 0));
    collider->SetEnabled(true);
    EXPECT_EQ(railsNear(), 3);
    holder.SetPosition(Vec3(40, 0, 0));
    EXPECT_EQ(railsNear(), 2);
}

TEST(PhysicsQuery, SphereCastHitsTheNearestFirst) {
    PhysicsScene scene([] {
        MakeBox("Far", Vec3(0, 0, 10), Vec3(4, 4, 1));
        MakeBox("Near", Vec3(0, 0, 5), Vec3(4, 4, 1));
        MakeBox("Behind", Vec3(0, 0, -5), Vec3(4, 4, 1));
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vec3::zero(), 0.5f, Vec3::forward(), hit));
    EXPECT_EQ(hit.sceneObject()->name(), "Near");
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);  // face at z = 4.5, minus the radius
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The hit point lies on the box's face, whereas the sphere's centre has only reached z = 4 at
    // that moment.
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);

    RaycastHit all[4];
    const int n = Physics::SphereCastNonAlloc(Vec3::zero(), 0.5f, Vec3::forward(), all, 4);
    // Behind lies against the cast direction and must not count. Entries are read only below `n`,
    // nearest first.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(all[0].sceneObject()->name(), "Near");
    EXPECT_EQ(all[1].sceneObject()->name(), "Far");

    // A limit of 3 ends the cast one unit before the contact at distance 4.
    EXPECT_FALSE(Physics::SphereCast(Vec3::zero(), 0.5f, Vec3::forward(), hit, 3.0f));
    // Straight up, the sphere stays within half a unit of z = 0, while the nearest box faces are
    // 4.5 away.
    EXPECT_FALSE(Physics::SphereCast(Vec3::zero(), 0.5f, Vec3::up(), hit));
}

TEST(PhysicsQuery, GroundProbeDownwardsFindsGroundOnlyOnItsLayers) {
    PhysicsScene scene([] { MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)).SetLayer(6); });
    RaycastHit hit[1];
    // The same downward probe runs three times, changing only the mask or the start, so a count of
    // 0 can be put down to that one change. The ground spans x from -10 to 10, which leaves x = 30
    // past its edge.
    EXPECT_EQ(Physics::SphereCastNonAlloc(Vec3(0, 2, 0), 0.3f, Vec3::down(), hit, 1,
                                          Physics::kInfinity, 1 << 6),
              1);
    EXPECT_EQ(Physics::SphereCastNonAlloc(Vec3(0, 2, 0), 0.3f, Vec3::down(), hit, 1,
                                          Physics::kInfinity, 1 << 7),
              0);
    // Off the edge there is nothing below.
    EXPECT_EQ(Physics::SphereCastNonAlloc(Vec3(30, 2, 0), 0.3f, Vec3::down(), hit, 1,
                                          Physics::kInfinity, 1 << 6),
              0);
    RaycastHit ray;
    // No mask is passed, and the default still has to include layer 6. From y = 5 to the top face
    // at 0 the distance is 5.
    ASSERT_TRUE(Physics::Raycast(Vec3(1, 5, 1), Vec3::down(), ray));
    EXPECT_NEAR(ray.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(ray.normal.y, 1.0f, 1e-3f);
}

TEST(PhysicsQuery, LayerNamesAndMasks) {
    LayerMask::SetLayerName(10, "RedRails");
    EXPECT_EQ(LayerMask::NameToLayer("RedRails"), 10);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    // The unknown name adds no bit; its layer number of -1 must not be used as a shift count.
    EXPECT_EQ(LayerMask::GetMask({"Default", "RedRails", "Nothing"}), (1 << 0) | (1 << 10));
    EXPECT_TRUE(LayerMask(1 << 10).Contains(10));
    // A 32-bit mask has bits 0 to 31, so layer 32 has to be answered with false, not shifted for.
    EXPECT_FALSE(LayerMask(1 << 10).Contains(32));
}
}  // namespace
