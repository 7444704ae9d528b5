// Hierarchy, transforms, lookups and copying templates.
#include <gtest/gtest.h>

#include "EngineTestKit.h"

namespace {

// Compares each axis with a small tolerance, since rotations leave rounding errors. A failure is
// reported at these lines, not at the caller's.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Carries both kinds of data a template copy has to handle: plain values, and references that may
// need to point into the copy instead.
struct Linker : public Component {
    TL_COMPONENT(Linker)
    int value = 0;
    std::vector<int> list;
    Ref<SceneObject> target;  // another object, maybe inside the same template
    Ref<Recorder> recorder;

    // A Ref left out here would not be redirected, and the copy would go on pointing into the
    // template. Targets outside the template go through Apply as well and must come out unchanged.
    void RemapReferences(const ObjectRemap& remap) override {
        remap.Apply(target);
        remap.Apply(recorder);
    }
};

struct SceneGraph : public ::testing::Test {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    Engine engine;
    // The build list must be set before scene 0 can be loaded from it; the step then lets each
    // test start in a running, empty scene.
    void SetUp() override {
        engine.SetBuildList({{"Empty", [] {}}});
        engine.LoadScene(0);
        engine.Step(0.02);
    }
};

TEST_F(SceneGraph, WorldTransformComposesThroughParents) {
    SceneObject& parent = SceneObject::Create("P");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quat::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    SceneObject& child = SceneObject::Create("C", &parent);
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});  // forward of the parent is +X, scaled by 2
    ExpectNear(child.forward(), Vec3::right());
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});

    // Sets a world position: (10, 4, 0) less the parent's (10, 0, 0) is (0, 4, 0), which the turn
    // about Y leaves alone and the scale of 2 halves to (0, 2, 0).
    child.SetPosition({10, 4, 0});
    ExpectNear(child.localPosition(), {0, 2, 0});
    // Moving the parent moves the child with it (cached world matrices are refreshed).
    parent.SetPosition({0, 0, 0});
    ExpectNear(child.position(), {0, 4, 0});
}

// A watched object reports each change once until it is read again, also when an ancestor
// moves it; a missed report leaves physics mirroring a stale pose.
TEST_F(SceneGraph, AWatchedObjectReportsItsChangesUntilRead) {
    SceneObject& grand = SceneObject::Create("G");
    SceneObject& parent = SceneObject::Create("P", &grand);
    SceneObject& child = SceneObject::Create("C", &parent);
    std::vector<int> journal;
    // 7 is the number the child writes into the journal when it changes. Starting to watch writes
    // nothing by itself.
    child.SetChangeJournal(&journal, 7);
    EXPECT_EQ(child.ChangeRecordIn(&journal), 7);
    EXPECT_TRUE(journal.empty());

    parent.SetLocalPosition({1, 0, 0});
    grand.SetLocalPosition({0, 1, 0});  // the child is still unread: no second report
    EXPECT_EQ(journal, std::vector<int>({7}));
    journal.clear();
    (void)child.localToWorldMatrix();
    // The matrix was read just before, so the child reports again, although the move is two levels
    // up.
    grand.SetLocalPosition({0, 2, 0});
    EXPECT_EQ(journal, std::vector<int>({7}));
    journal.clear();

    // Reading only an ancestor leaves the child dirty, still in the journal it was written to.
    (void)parent.localToWorldMatrix();
    // The child has not been read since the grandparent's last move. Clearing the journal does not
    // make it report again; only reading it does.
    parent.SetLocalPosition({3, 0, 0});
    EXPECT_TRUE(journal.empty());
    // Adds the parent's (3, 0, 0) to the grandparent's (0, 2, 0). This read also lets the layer
    // change below be reported.
    ExpectNear(child.position(), {3, 2, 0});
    // A layer change is reported like a move, and setting it twice still gives one entry.
    child.SetLayer(4);
    child.SetLayer(4);
    EXPECT_EQ(journal, std::vector<int>({7}));

    // Ends the watch: the move that follows adds nothing, and the record number reads as -1.
    child.SetChangeJournal(nullptr, -1);
    child.SetLocalPosition({1, 1, 1});
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(child.ChangeRecordIn(&journal), -1);
}

TEST_F(SceneGraph, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    SceneObject& a = SceneObject::Create("A");
    a.SetPosition({5, 0, 0});
    SceneObject& b = SceneObject::Create("B");
    b.SetPosition({1, 1, 1});
    // With true the world pose stays, so the local one becomes (1, 1, 1) - (5, 0, 0) = (-4, 1, 1).
    // With false, further down, the local (1, 0, 0) stays and the world position becomes (6, 0,
    // 0).
    b.SetParent(&a, true);
    ExpectNear(b.position(), {1, 1, 1});
    ExpectNear(b.localPosition(), {-4, 1, 1});
    SceneObject& c = SceneObject::Create("C");
    c.SetLocalPosition({1, 0, 0});
    c.SetParent(&a, false);
    ExpectNear(c.position(), {6, 0, 0});
    // A cycle is refused.
    LogCapture log;
    // b is already a child of a, so this would close a loop. The call must leave a without a
    // parent and log one message.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(log.CountContaining("descendant"), 1);
}

TEST_F(SceneGraph, LookupsOnChildrenParentsAndTheScene) {
    SceneObject& root = SceneObject::Create("Root");
    SceneObject& mid = SceneObject::Create("Mid", &root);
    SceneObject& leaf = SceneObject::Create("Leaf", &mid);
    Recorder& onLeaf = AddRecorder(leaf, j, "leaf", false);
    Linker& onRoot = root.AddComponent<Linker>();
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &onLeaf);
    EXPECT_EQ(leaf.GetComponentInParent<Linker>(), &onRoot);
    // Find takes a path below the object, without its own name, whereas path() starts at the
    // root's name.
    EXPECT_EQ(root.Find("Mid/Leaf"), &leaf);
    EXPECT_EQ(root.Find("Mid/Nope"), nullptr);
    EXPECT_EQ(leaf.path(), "Root/Mid/Leaf");
    EXPECT_EQ(FindObjectOfType<Recorder>(), &onLeaf);
    // Only Mid is switched off, yet Leaf under it drops out of the plain lookups too. Those called
    // with true still find it.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 1u);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 1u);
}

TEST_F(SceneGraph, CopyingATemplateCopiesComponentsValuesAndInnerReferences) {
    SceneObject& prefab = CreateTemplate("Cart");
    SceneObject& wheel = CreateTemplate("Wheel", &prefab);
    wheel.SetLocalPosition({0, -1, 0});
    Recorder& wheelRecorder = AddRecorder(wheel, j, "wheel", false);
    Linker& link = prefab.AddComponent<Linker>();
    link.value = 7;
    link.list = {1, 2, 3};
    link.target = &wheel;
    link.recorder = &wheelRecorder;
    SceneObject& outside = SceneObject::Create("Outside");
    Linker& outer = wheel.AddComponent<Linker>();
    outer.target = &outside;  // points out of the template: stays as it is
    EXPECT_TRUE(j.lines.empty()) << "templates never run";
    EXPECT_TRUE(FindObjectsOfType<Recorder>(true).empty()) << "templates are not in the scene";

    // Only now do the recorder's callbacks run, once for the copied wheel; the template stays
    // silent.
    SceneObject& copy = Instantiate(prefab, {3, 0, 0}, Quat::identity());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"wheel.created", "wheel.enabled"}));
    auto* copiedLink = copy.GetComponent<Linker>();
    ASSERT_NE(copiedLink, nullptr);
    EXPECT_NE(copiedLink, &link);
    EXPECT_EQ(copiedLink->value, 7);
    SceneObject* copiedWheel = copy.Find("Wheel");
    ASSERT_NE(copiedWheel, nullptr);
    // The link pointed at the template's wheel and must now point at the copy's own. The link to
    // Outside keeps its target.
    EXPECT_EQ(copiedLink->target.get(), copiedWheel);
    EXPECT_EQ(copiedLink->recorder.get(), copiedWheel->GetComponent<Recorder>());
    EXPECT_EQ(copiedWheel->GetComponent<Linker>()->target.get(), &outside);
    // The wheel keeps its local (0, -1, 0) under a root placed at (3, 0, 0).
    ExpectNear(copiedWheel->position(), {3, -1, 0});

    // Each copy owns its values.
    copiedLink->list.push_back(4);
    EXPECT_EQ(link.list.size(), 3u);
    // Made after the first copy's list grew to four, to show that a new copy takes its values from
    // the template.
    SceneObject& second = Instantiate(prefab);
    EXPECT_EQ(second.GetComponent<Linker>()->list.size(), 3u);
}

TEST_F(SceneGraph, AnInactiveTemplateCopyIsCreatedWhenFirstActivated) {
    SceneObject& prefab = CreateTemplate("Rail");
    AddRecorder(prefab, j, "rail", false);
    // The copy inherits the inactive state, so Instantiate runs no callbacks; created and enabled
    // both wait for SetActive(true).
    prefab.SetActive(false);
    SceneObject& copy = Instantiate(prefab);
    EXPECT_TRUE(j.lines.empty());
    copy.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"rail.created", "rail.enabled"}));
}

}  // namespace
