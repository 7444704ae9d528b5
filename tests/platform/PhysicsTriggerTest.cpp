// Trigger pairs: which pairs report, the order of their hooks across steps, and what switching a
// collider off or destroying it does to a touch.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace {
using Log = std::vector<std::string>;

struct TriggerFixture : ::testing::Test {
    Log log;
    SceneObject* zone = nullptr;
    SceneObject* mover = nullptr;

    // A trigger sphere at the origin and a kinematic box far from it.
    std::function<void()> Build(bool moverHasBody = true) {
        return [this, moverHasBody] {
            zone = &MakeSphere("Zone", Vec3::zero(), 1.0f, true);
            zone->AddComponent<ContactLog>().log = &log;
            mover = &MakeBox("Mover", Vec3(5, 0, 0), Vec3::one());
            if (moverHasBody)
                mover->AddComponent<Rigidbody>().SetIsKinematic(true);
            mover->AddComponent<ContactLog>().log = &log;
        };
    }
};

TEST_F(TriggerFixture, EnterStayExitAcrossStepsOnBothObjects) {
    PhysicsScene scene(Build());
    scene.Steps(2);
    EXPECT_TRUE(log.empty());

    mover->SetPosition(Vec3(0.5f, 0, 0));  // moved by code: the next step sees it
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"enter Zone Mover", "enter Mover Zone"}));
    log.clear();
    scene.Steps(2);
    EXPECT_EQ(log,
              (Log{"stay Zone Mover", "stay Mover Zone", "stay Zone Mover", "stay Mover Zone"}));
    log.clear();

    mover->SetPosition(Vec3(5, 0, 0));
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"exit Zone Mover", "exit Mover Zone"}));
    log.clear();
    scene.Steps(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerFixture, PairsWithoutBodyOrControllerDoNotReport) {
    PhysicsScene scene(Build(/*moverHasBody=*/false));
    mover->SetPosition(Vec3(0.5f, 0, 0));
    scene.Steps(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerFixture, SwitchedOffInsideExitsNextStepAndEntersAgainWhenBack) {
    PhysicsScene scene(Build());
    mover->SetPosition(Vec3(0.5f, 0, 0));
    scene.Steps(2);
    log.clear();

    zone->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_TRUE(log.empty());  // not in the middle of the caller's code
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"exit Zone Mover", "exit Mover Zone"}));
    log.clear();
    scene.Steps(1);
    EXPECT_TRUE(log.empty());

    zone->GetComponent<SphereCollider>()->SetEnabled(true);
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"enter Zone Mover", "enter Mover Zone"}));
}

TEST_F(TriggerFixture, DeactivatedObjectExitsOnlyToTheOtherSide) {
    PhysicsScene scene(Build());
    mover->SetPosition(Vec3(0.5f, 0, 0));
    scene.Steps(2);
    log.clear();

    mover->SetActive(false);
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"exit Zone Mover"}));
}

TEST_F(TriggerFixture, DestroyedInsideExitsToTheOtherSideAtOnce) {
    PhysicsScene scene(Build());
    mover->SetPosition(Vec3(0.5f, 0, 0));
    scene.Steps(2);
    log.clear();

    Destroy(mover);
    scene.Steps(1);  // destruction happens at the end of this frame
    EXPECT_EQ(log, (Log{"exit Zone Mover"}));
    log.clear();
    scene.Steps(2);
    EXPECT_TRUE(log.empty());
}

// A hook that switches the trigger it touches off, as picking something up does.
class PickUp : public Component {
    TL_COMPONENT(PickUp)
    int picked = 0;

protected:
    void OnTriggerEntered(Collider& other) override {
        ++picked;
        other.SetEnabled(false);
    }
};

TEST(PhysicsTrigger, HooksMaySwitchTheOtherColliderOff) {
    PickUp* picker = nullptr;
    PhysicsScene scene([&] {
        for (int i = 0; i < 3; ++i)
            MakeSphere("Rail", Vec3(0.3f * i, 0, 0), 0.5f, true);
        SceneObject& p = MakeBox("Picker", Vec3(10, 0, 0), Vec3::one());
        p.AddComponent<Rigidbody>().SetIsKinematic(true);
        picker = &p.AddComponent<PickUp>();
    });
    picker->sceneObject().SetPosition(Vec3(0.3f, 0, 0));
    scene.Steps(3);
    EXPECT_EQ(picker->picked, 3);
}

TEST(PhysicsTrigger, ControllerCountsAsABody) {
    Log log;
    SceneObject* walker = nullptr;
    PhysicsScene scene([&] {
        MakeBox("Gate", Vec3::zero(), Vec3(2, 2, 2), true).AddComponent<ContactLog>().log = &log;
        walker = &SceneObject::Create("Walker");
        walker->SetPosition(Vec3(0, 0, 6));
        walker->AddComponent<CharacterController>();
        walker->AddComponent<ContactLog>().log = &log;
    });
    scene.Steps(1);
    walker->GetComponent<CharacterController>()->Move(Vec3(0, 0, -6));
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"enter Gate Walker", "enter Walker Gate"}));
}

// The pair filter keeps what it learns about a collider (its body, a controller above it) until
// components or parents change, on its object or any object above it: a trigger that comes to
// have a body reports from then on.
enum class GainsBody {
    OnItsObject,
    OnItsParent,
    OnItsGrandparent,
    ByMovingUnderOne,
    ByItsParentMovingUnderOne
};
void PrintTo(GainsBody g, std::ostream* os) {
    *os << (g == GainsBody::OnItsObject        ? "a body on its object"
            : g == GainsBody::OnItsParent      ? "a body on its parent"
            : g == GainsBody::OnItsGrandparent ? "a body on its parent's parent"
            : g == GainsBody::ByMovingUnderOne ? "moved under a body"
                                               : "its parent moved under a body");
}

class TriggerThatGainsABody : public ::testing::TestWithParam<GainsBody> {};

TEST_P(TriggerThatGainsABody, ReportsOnceItHasOne) {
    Log log;
    SceneObject* trigger = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* carrier = nullptr;
    SceneObject* top = nullptr;
    PhysicsScene scene([&] {
        // The filter first meets the trigger against a plain box, where neither side counts.
        MakeBox("Plain", Vec3(20, 0, 0), Vec3::one());
        MakeBox("Wall", Vec3::zero(), Vec3::one()).AddComponent<ContactLog>().log = &log;
        holder = &SceneObject::Create("Holder");
        holder->SetPosition(Vec3(20, 0, 0));
        top = &SceneObject::Create("Top");
        top->SetPosition(Vec3(20, 0, 0));
        holder->SetParent(top);
        if (GetParam() == GainsBody::ByMovingUnderOne ||
            GetParam() == GainsBody::ByItsParentMovingUnderOne) {
            carrier = &SceneObject::Create("Carrier");
            carrier->SetPosition(Vec3(40, 0, 0));
            carrier->AddComponent<Rigidbody>().SetIsKinematic(true);
        }
        trigger = &MakeSphere("Trigger", Vec3(20, 0, 0), 0.5f, true);
        trigger->SetParent(holder);
    });
    scene.Steps(2);
    EXPECT_TRUE(log.empty());
    switch (GetParam()) {
        case GainsBody::OnItsObject:
            trigger->AddComponent<Rigidbody>().SetIsKinematic(true);
            break;
        case GainsBody::OnItsParent:
            holder->AddComponent<Rigidbody>().SetIsKinematic(true);
            break;
        case GainsBody::OnItsGrandparent:
            top->AddComponent<Rigidbody>().SetIsKinematic(true);
            break;
        case GainsBody::ByMovingUnderOne:
            trigger->SetParent(carrier);
            break;
        case GainsBody::ByItsParentMovingUnderOne:
            holder->SetParent(carrier);
            break;
    }
    trigger->SetPosition(Vec3(0.4f, 0, 0));
    scene.Steps(1);
    EXPECT_EQ(log, (Log{"enter Wall Trigger"}));
}

INSTANTIATE_TEST_SUITE_P(PhysicsTrigger, TriggerThatGainsABody,
                         ::testing::Values(GainsBody::OnItsObject, GainsBody::OnItsParent,
                                           GainsBody::OnItsGrandparent, GainsBody::ByMovingUnderOne,
                                           GainsBody::ByItsParentMovingUnderOne));

// Colliders at rest are added to the broadphase one at a time; once they have settled the tree is
// rebuilt balanced, and pairs found in it are the same.
TEST(PhysicsBroadphase, RestingCollidersSettleInABalancedTreeAndStillMeetAController) {
    constexpr int kSide = 32;
    int enters = 0;
    struct CountEnters : Component {
        TL_COMPONENT(CountEnters)
        int* count = nullptr;

    protected:
        void OnTriggerEntered(Collider&) override { ++*count; }
    };
    SceneObject* walker = nullptr;
    PhysicsScene scene([&] {
        MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
        for (int i = 0; i < kSide * kSide; ++i) {
            MakeSphere("Rail", Vec3(2.5f * (i % kSide), 0.5f, 2.5f * (i / kSide)), 0.5f, true);
        }
        walker = &SceneObject::Create("Walker");
        walker->SetPosition(Vec3(-3, 0.1f, 0));
        walker->AddComponent<CharacterController>().SetCenter(Vec3(0, 1, 0));
        walker->AddComponent<CountEnters>().count = &enters;
    });
    scene.Steps(5);
    const int depth = scene.engine.GetService<PhysicsWorld>()->restingTreeDepth();
    EXPECT_GT(depth, 0);
    EXPECT_LE(depth, 24) << "one insertion at a time leaves it far deeper";
    // Along the first row from x = -3 to 16: past the rails at 0, 2.5, ... 15, each entered once.
    auto* cc = walker->GetComponent<CharacterController>();
    for (int i = 0; i < 95; ++i) {
        cc->Move(Vec3(0.2f, 0, 0));
        scene.Steps(1);
    }
    EXPECT_EQ(enters, 7);
}
}  // namespace
