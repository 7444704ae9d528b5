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
}  // namespace
