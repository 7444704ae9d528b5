#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/Mesh.h"
#include "platform/PathMesh.h"
#include "platform/SplinePath.h"

namespace {

// A 20-unit straight track along Z with a path mesh on the same object.
class PathMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        track = &SceneObject::Create("Track");
        path = &track->AddComponent<SplinePath>();
        path->SetPoints({{0, 0, 0}, {0, 0, 8}, {0, 0, 20}});
        track->SetActive(false);  // designer values first, as content sets them
        mesh = &track->AddComponent<PathMesh>();
        mesh->AddChannel(PathMeshChannel::Ribbon(10, 1.4f));
        track->SetActive(true);
    }

    const Mesh& Built() const { return *track->GetComponent<MeshFilter>()->mesh(); }
    uint64_t Uploads() const { return track->GetComponent<MeshFilter>()->changeCount(); }

    Engine engine;
    SceneObject* track = nullptr;
    SplinePath* path = nullptr;
    PathMesh* mesh = nullptr;
};

}  // namespace

TEST_F(PathMeshTest, VerticesSpanExactlyTheClipRange) {
    struct Case {
        double from;
        double to;
    };
    // Ends on and off the ring grid (10 repetitions of 4 rings: a ring every 0.025).
    const Case cases[] = {{0.0, 1.0}, {0.25, 0.75}, {0.1, 0.1125}, {0.0, 0.33}, {0.6, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        mesh->SetClipRange(c.from, c.to);
        const Mesh& m = Built();
        std::string why;
        ASSERT_TRUE(m.IsValid(&why)) << why;
        ASSERT_GT(m.triangleCount(), 0);
        EXPECT_NEAR(m.bounds.min.z, 20.0 * c.from, 1e-3);
        EXPECT_NEAR(m.bounds.max.z, 20.0 * c.to, 1e-3);
        EXPECT_NEAR(m.bounds.size().x, 1.4f, 1e-4f);
        for (Vec3 n : m.normals)
            EXPECT_NEAR(n.y, 1.0f, 1e-4f);
    }
    // An empty range leaves an empty mesh, not a stale one.
    mesh->SetClipRange(0.5, 0.5);
    EXPECT_EQ(Built().vertexCount(), 0);
}

TEST_F(PathMeshTest, ClipRangeIsClampedToTheWholePath) {
    mesh->SetClipRange(-0.3, 1.7);
    EXPECT_EQ(mesh->clipFrom(), 0.0);
    EXPECT_EQ(mesh->clipTo(), 1.0);
    EXPECT_NEAR(Built().bounds.max.z, 20.0f, 1e-3f);

    // A laid track of 20 portions, two portions per landed rail, from 0.1: the eighth landing
    // leaves it short of 0.99, the ninth reaches the end and stays clamped there.
    mesh->SetClipRange(0.0, 0.1);
    const float portion = 1.0f / 20.0f;
    for (int landing = 1; landing <= 9; ++landing) {
        mesh->SetClipTo(mesh->clipTo() + 2.0 * portion);
        EXPECT_EQ(mesh->clipTo() >= static_cast<double>(0.99f), landing == 9) << landing;
    }
    EXPECT_LE(mesh->clipTo(), 1.0);
    mesh->SetClipTo(mesh->clipTo() + 2.0 * portion);
    EXPECT_EQ(mesh->clipTo(), 1.0);
}

TEST_F(PathMeshTest, RebuildsOnlyWhenSomethingChanged) {
    mesh->SetClipRange(0.2, 0.6);
    const uint64_t builds = mesh->rebuildCount();
    const uint64_t uploads = Uploads();

    mesh->SetClipFrom(0.2);
    mesh->SetClipTo(0.6);
    engine.RunFrames(5);
    EXPECT_EQ(mesh->rebuildCount(), builds);
    mesh->SetClipTo(-0.5);
    mesh->SetClipTo(0.0);  // the same once clamped
    EXPECT_EQ(mesh->rebuildCount(), builds + 1);
    mesh->SetClipTo(0.6);
    EXPECT_EQ(mesh->rebuildCount(), builds + 2);
    EXPECT_EQ(Uploads(), uploads + 2);

    // The path's shape or place moving the curve is a change too, seen at the late step.
    path->SetPoints({{0, 0, 0}, {0, 0, 10}});
    engine.RunFrames(1);
    EXPECT_EQ(mesh->rebuildCount(), builds + 3);
    EXPECT_NEAR(Built().bounds.max.z, 6.0f, 1e-3f);
    engine.RunFrames(3);
    EXPECT_EQ(mesh->rebuildCount(), builds + 3);
}

TEST_F(PathMeshTest, RepetitionCountAndPieces) {
    struct Case {
        int count;
        double from;
        double to;
        int pieces;  // sleepers whose middle lies in the clip range
    };
    const Case cases[] = {
        {7, 0.0, 1.0, 7}, {10, 0.0, 0.5, 5}, {10, 0.3, 0.52, 2}, {0, 0.0, 1.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " " << c.from << ".." << c.to);
        PathMeshChannel sleepers;  // pieces only, no swept profile
        sleepers.count = c.count;
        sleepers.pieceSize = {1.4f, 0.1f, 0.25f};
        mesh->SetChannels({sleepers, PathMeshChannel::Ribbon(3)});
        mesh->SetClipRange(c.from, c.to);
        EXPECT_EQ(mesh->repetitionCount(), c.count < 1 ? 1 : c.count);
        EXPECT_EQ(mesh->repetitionCount(1), 3);
        EXPECT_EQ(mesh->repetitionCount(2), 0);
        const int vertices = Built().vertexCount();
        mesh->SetChannels({PathMeshChannel::Ribbon(3)});
        EXPECT_EQ(vertices - Built().vertexCount(), 24 * c.pieces);
    }
}

TEST_F(PathMeshTest, RailTrackIsInLocalSpace) {
    // The track object sits far away and turned; vertices stay in its own space.
    track->SetPosition({100, 5, 0});
    track->SetRotation(Quat::Euler(0, 90, 0));
    mesh->SetChannels({PathMeshChannel::RailTrack(8)});
    engine.RunFrames(1);
    const Mesh& m = Built();
    std::string why;
    ASSERT_TRUE(m.IsValid(&why)) << why;
    EXPECT_NEAR(m.bounds.min.z, 0.0f, 1e-3f);
    EXPECT_NEAR(m.bounds.max.z, 20.0f, 1e-3f);
    EXPECT_NEAR(m.bounds.min.x, -0.7f, 1e-3f) << "sleepers 1.4 wide";
    EXPECT_NEAR(m.bounds.max.x, 0.7f, 1e-3f);
    EXPECT_NEAR(m.bounds.max.y, 0.22f, 1e-3f) << "rails on top of sleepers";
}

TEST_F(PathMeshTest, MeshOnAChildOfThePath) {
    SceneObject& child = SceneObject::Create("Ghost", track);
    child.SetLocalPosition({0, 1, 0});
    PathMesh& ghost = child.AddComponent<PathMesh>();
    ghost.AddChannel(PathMeshChannel::Ribbon(4));
    EXPECT_EQ(ghost.path(), path);
    const Mesh& m = *child.GetComponent<MeshFilter>()->mesh();
    EXPECT_NEAR(m.bounds.min.y, -1.0f, 1e-4f) << "the path is one unit below the child";
    EXPECT_NEAR(m.bounds.max.z, 20.0f, 1e-3f);
}

TEST_F(PathMeshTest, CopiedTrackMeshesItsOwnPath) {
    SceneObject& prefab = CreateTemplate("TrackPrefab");
    prefab.AddComponent<SplinePath>().SetPoints({{0, 0, 0}, {0, 0, 4}});
    PathMesh& original = prefab.AddComponent<PathMesh>();
    original.AddChannel(PathMeshChannel::Ribbon(2));
    original.SetClipRange(0.0, 0.5);

    SceneObject& copy = Instantiate(prefab, {0, 0, 50}, Quat::identity());
    PathMesh* copied = copy.GetComponent<PathMesh>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->path(), copy.GetComponent<SplinePath>());
    EXPECT_EQ(copied->clipTo(), 0.5);
    ASSERT_NE(copy.GetComponent<MeshFilter>(), nullptr);
    const Mesh& m = *copy.GetComponent<MeshFilter>()->mesh();
    EXPECT_NEAR(m.bounds.max.z, 2.0f, 1e-3f) << "local to the copy, half of its 4-unit path";
}

TEST_F(PathMeshTest, AGrowingTrackRefillsItsMeshesInPlaceAndNeverTouchesOneStillHeld) {
    mesh->SetChannels({PathMeshChannel::RailTrack(10)});  // rails and sleepers
    mesh->SetClipRange(0.0, 0.1);  // new channels: the meshes are sized for them again
    const AllocationCount before = AllocationCounter::Snapshot();
    for (int i = 2; i <= 10; ++i)
        mesh->SetClipTo(0.1 * i);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations, before.allocations);
    EXPECT_NEAR(Built().bounds.max.z, 20.0f, 1e-3f);

    // A mesh someone still holds (a renderer, a copy) is never refilled under them.
    const std::shared_ptr<const Mesh> held = track->GetComponent<MeshFilter>()->mesh();
    const uint64_t revision = held->revision;
    const int vertices = held->vertexCount();
    for (double to : {0.5, 0.3, 0.7})
        mesh->SetClipTo(to);
    EXPECT_EQ(held->revision, revision);
    EXPECT_EQ(held->vertexCount(), vertices);
    EXPECT_NE(track->GetComponent<MeshFilter>()->mesh(), held);
    EXPECT_LT(Built().bounds.max.z, 14.5f);
}
