// The rail's own decisions: when it may be gathered, how it scatters and lands as a Grey rail,
// how it takes a team's colour, and how it resets into the pool of its first colour.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "RailFixture.h"
#include "rails/RailMaterialsManager.h"

namespace {

class RailLife : public RailFixture {
protected:
    RailLife() { Load(); }

    static Color BodyColor(const Rail& rail) {
        const MeshRenderer* body = rail.GetComponent<MeshRenderer>();
        return body->sharedMaterial()->color;
    }
    static Color CatalogueColor(TeamColor color) {
        return RailMaterialsManager::Instance->GetRailMaterials(color).front()->color;
    }
    static TrailRenderer& Trail(const Rail& rail) {
        return *rail.sceneObject().GetComponentInChildren<TrailRenderer>(true);
    }
    // Gathers the rail and scatters it where it stands, as a falling character does.
    void GatherAndScatter(Rail& rail) {
        ASSERT_TRUE(rail.TryGather());
        rail.RailScatter();
    }
    // Frames until the rail is collectable again (at most `limit`).
    int FramesUntilCollectable(Rail& rail, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            engine.RunFrames(1);
            if (rail.railState == Rail::RailState::collectable)
                return i;
        }
        return -1;
    }
};

TEST_F(RailLife, GatheringSucceedsOnceAndTurnsTheRailsPhysicsOff) {
    Rail& rail = SpawnRail(TeamColor::Blue, {0, 0.25f, 0});
    EXPECT_EQ(rail.railState, Rail::RailState::collectable);
    EXPECT_TRUE(rail.GetComponent<SphereCollider>()->enabled());

    EXPECT_TRUE(rail.TryGather());
    EXPECT_EQ(rail.railState, Rail::RailState::onPlayer);
    EXPECT_FALSE(rail.GetComponent<SphereCollider>()->enabled());
    EXPECT_FALSE(rail.GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(rail.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(rail.GetComponent<ConstantForce>()->enabled());

    // Two characters touching it in one step get it once.
    EXPECT_FALSE(rail.TryGather());
    EXPECT_EQ(rail.railState, Rail::RailState::onPlayer);
}

TEST_F(RailLife, AScatteredRailTurnsGreyFliesAndIsGatherableOnlyOnceItHasLandedAndSlowed) {
    SceneObject& stack = SceneObject::Create("Stack");
    stack.SetPosition({0, 1.5f, 0});
    Rail& rail = SpawnRail(TeamColor::Blue, {0, 1.5f, 0}, &stack);
    GatherAndScatter(rail);

    EXPECT_EQ(rail.teamColor, TeamColor::Grey);
    EXPECT_EQ(BodyColor(rail), CatalogueColor(TeamColor::Grey));
    EXPECT_EQ(rail.sceneObject().layer(), 0);
    EXPECT_EQ(rail.sceneObject().parent(), nullptr);
    EXPECT_EQ(rail.railState, Rail::RailState::none);
    EXPECT_FALSE(rail.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(rail.GetComponent<BoxCollider>()->enabled());
    // Its trigger stays off: characters touch a scattered rail through its box.
    EXPECT_FALSE(rail.GetComponent<SphereCollider>()->enabled());

    // The push comes at the end of the second frame; 0.1 s later the landing is awaited.
    float highest = rail.sceneObject().position().y;
    int frames = 0;
    while (rail.railState != Rail::RailState::collectable && frames < 600) {
        EXPECT_FALSE(rail.TryGather());
        engine.RunFrames(1);
        ++frames;
        highest = std::max(highest, rail.sceneObject().position().y);
    }
    ASSERT_EQ(rail.railState, Rail::RailState::collectable);
    EXPECT_GE(frames, 2 + 6);  // two frames, then at least 0.1 s
    EXPECT_GT(highest, 2.5f);  // the upward push of 8 threw it up
    EXPECT_LT(rail.GetComponent<Rigidbody>()->speed(), 1.0f);
    EXPECT_EQ(rail.teamColor, TeamColor::Grey);  // Grey until someone gathers it
    EXPECT_TRUE(rail.TryGather());
}

TEST_F(RailLife, AGreyRailGatheredByRedTurnsRedAndResetsIntoThePoolOfItsFirstColour) {
    Rail& rail = SpawnRail(TeamColor::Blue, {0, 0.25f, 0});
    GatherAndScatter(rail);
    ASSERT_GT(FramesUntilCollectable(rail), 0);
    ASSERT_TRUE(rail.TryGather());
    rail.ChangeRailColor(TeamColor::Red, true);  // what a Red gatherer does with a Grey rail
    EXPECT_EQ(BodyColor(rail), CatalogueColor(TeamColor::Red));
    EXPECT_EQ(rail.sceneObject().layer(),
              RailPrefabsManager::Instance->GetRailLayer(TeamColor::Red));
    EXPECT_EQ(Trail(rail).material,
              RailMaterialsManager::Instance->GetTrailMaterial(TeamColor::Red));

    const int blueLent = PoolOf(Pools::Types::RailBlue).lentOutCount();
    const int redPassive = PoolOf(Pools::Types::RailRed).passiveCount();
    rail.sceneObject().SetLocalScale(Vec3::one());
    rail.ResetAndDeSpawn();

    EXPECT_EQ(rail.teamColor, TeamColor::Blue);
    EXPECT_EQ(BodyColor(rail), CatalogueColor(TeamColor::Blue));
    EXPECT_EQ(rail.sceneObject().layer(),
              RailPrefabsManager::Instance->GetRailLayer(TeamColor::Blue));
    EXPECT_EQ(Trail(rail).material,
              RailMaterialsManager::Instance->GetTrailMaterial(TeamColor::Blue));
    EXPECT_EQ(rail.sceneObject().localScale(), rail.initialScale());
    EXPECT_FALSE(rail.sceneObject().activeSelf());
    EXPECT_EQ(rail.sceneObject().parent(), PoolOf(Pools::Types::RailBlue).pool.get());
    EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), blueLent - 1);
    EXPECT_EQ(PoolOf(Pools::Types::RailRed).passiveCount(), redPassive);
    // Back from the pool it is kinematic with its box off, and collectable again.
    SceneObject* again = PoolManager::Instance->Spawn(Pools::Types::RailBlue, Vec3(0, 3, 0));
    ASSERT_EQ(again, &rail.sceneObject());
    EXPECT_EQ(rail.railState, Rail::RailState::collectable);
    EXPECT_TRUE(rail.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(rail.GetComponent<BoxCollider>()->enabled());
}

class StackJump : public RailLife {
protected:
    int LentBursts() {
        return PoolOf(Pools::Types::GatherParticleBlue).lentOutCount() +
               PoolOf(Pools::Types::GatherParticleRed).lentOutCount() +
               PoolOf(Pools::Types::GatherParticleGreen).lentOutCount();
    }
    // Makes the rail a child of a stack holder and jumps it on, trails on, as a gatherer does.
    SceneObject& JumpOnStack(Rail& rail) {
        SceneObject& stack = SceneObject::Create("Stack");
        stack.SetPosition({2, 1, 0});
        stack.SetEulerAngles({0, 90, 0});
        rail.sceneObject().SetParent(&stack, true);
        rail.EnableTrails();
        rail.JumpToPlayerStack({0, 0.3f, 0}, 1.5f, 0.3f, AnimationCurve::Linear(0, 0, 1, 1), &stack,
                               {0, 0.5f, 0});
        return stack;
    }
};

TEST_F(StackJump, AColouredRailLandsUprightAtScaleOneWithItsBurstAndItsTrailsGoOff) {
    Rail& rail = SpawnRail(TeamColor::Blue, {0, 0.25f, 0});
    ASSERT_TRUE(rail.TryGather());
    SceneObject& stack = JumpOnStack(rail);
    Seconds(0.3f);
    engine.RunFrames(1);
    EXPECT_LT(Vec3::Distance(rail.sceneObject().localPosition(), Vec3(0, 0.3f, 0)), 1e-5f);
    EXPECT_EQ(rail.sceneObject().localScale(), Vec3::one());
    ASSERT_EQ(LentBursts(), 1);
    SceneObject* burst = PoolOf(Pools::Types::GatherParticleBlue).tempObject.get();
    EXPECT_EQ(burst->parent(), &stack);
    EXPECT_LT(Vec3::Distance(burst->localPosition(), Vec3(0, 0.8f, 0)), 1e-4f);
    EXPECT_TRUE(burst->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_TRUE(Trail(rail).enabled());
    Seconds(0.25f);
    EXPECT_FALSE(Trail(rail).enabled());
    // The burst goes back to its pool a second after it was lent.
    Seconds(1.0f);
    EXPECT_EQ(LentBursts(), 0);
}

TEST_F(StackJump, AGreyRailShowsNoBurstButItsTrailsStillGoOff) {
    Rail& rail = SpawnRail(TeamColor::Green, {0, 0.25f, 0});
    GatherAndScatter(rail);
    ASSERT_GT(FramesUntilCollectable(rail), 0);
    ASSERT_TRUE(rail.TryGather());
    JumpOnStack(rail);
    Seconds(0.3f);
    engine.RunFrames(1);
    EXPECT_EQ(LentBursts(), 0);
    EXPECT_TRUE(Trail(rail).enabled());
    Seconds(0.25f);
    EXPECT_FALSE(Trail(rail).enabled());
}

TEST_F(RailLife, ARailWithoutASpotSpawnsNothingWhenUsed) {
    Rail& rail = SpawnRail(TeamColor::Red, {0, 0.25f, 0});
    EXPECT_EQ(rail.railSpawner(), nullptr);
    ASSERT_TRUE(rail.TryGather());
    rail.ResetAndDeSpawn();
    EXPECT_EQ(PoolOf(Pools::Types::RailRed).lentOutCount(), 0);
}

TEST_F(RailLife, ARailBelowTheWorldResetsItselfIntoItsPool) {
    Rail& rail = SpawnRail(TeamColor::Blue, {0, 0.25f, 0});
    GatherAndScatter(rail);
    rail.sceneObject().SetPosition({0, Rail::kLostHeight - 10, 0});
    engine.RunFrames(1);
    EXPECT_FALSE(rail.sceneObject().activeSelf());
    EXPECT_EQ(rail.teamColor, TeamColor::Blue);
    EXPECT_EQ(PoolOf(Pools::Types::RailBlue).lentOutCount(), 0);
}

TEST_F(RailLife, ScatteringARailCarriedAtItsStackScaleAllocatesNothing) {
    // On a stack a rail shrinks to scale 1 from its spot's 1.4; scattered, its body's colliders
    // are rebuilt at the new scale. The first cycle grows what the next one reuses.
    auto cycle = [&] {
        Rail& rail = SpawnRail(TeamColor::Blue, {0, 0.25f, 0});
        engine.RunFrames(2);
        ASSERT_TRUE(rail.TryGather());
        rail.sceneObject().SetLocalScale(Vec3::one());
        engine.RunFrames(2);
        rail.RailScatter();
        ASSERT_GT(FramesUntilCollectable(rail), 0);
        ASSERT_TRUE(rail.TryGather());
        rail.ResetAndDeSpawn();
        engine.RunFrames(2);
    };
    PoolOf(Pools::Types::RailBlue).GrowTo(1);
    cycle();
    const AllocationCount before = AllocationCounter::Snapshot();
    cycle();
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
}

TEST_F(RailLife, EachCopyDrawsItsScatterPushOnceWithTheTunedStrength) {
    // The push is (d.x x radius, 8, d.z x radius) and the spin d x torque for one random unit
    // direction d per copy: the spin gives d back, so the push can be checked exactly.
    struct Case {
        float radius, torque;
    };
    const Case cases[] = {{4, 6}, {10, 2}, {0, 3}, {2.5f, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", torque " + std::to_string(c.torque));
        Load();
        const nlohmann::ordered_json tuning = {{"scatterRadius", c.radius},
                                               {"scatterTorque", c.torque}};
        FieldContext quiet;
        FieldsOf<GameDataManager>().Read(GameDataManager::Instance.get(), FieldNode(tuning), quiet);
        Rail& rail = SpawnRail(TeamColor::Blue, {0, 0.25f, 0});
        engine.RunFrames(1);
        const Vec3 push = rail.scatterForce();
        const Vec3 spin = rail.scatterTorque();
        ASSERT_NEAR(spin.magnitude(), c.torque, 1e-3f);
        const Vec3 d = spin / c.torque;
        EXPECT_FLOAT_EQ(push.y, 8.0f);
        EXPECT_NEAR(push.x, d.x * c.radius, 1e-4f);
        EXPECT_NEAR(push.z, d.z * c.radius, 1e-4f);

        // The copy keeps its draw when it comes back from the pool.
        ASSERT_TRUE(rail.TryGather());
        rail.ResetAndDeSpawn();
        ASSERT_EQ(&SpawnRail(TeamColor::Blue, {0, 0.25f, 0}), &rail);
        engine.RunFrames(1);
        EXPECT_EQ(rail.scatterForce(), push);

        // Scattered, it takes that push as an impulse at the end of its second frame: it flies
        // off along d at the speed the radius gives it.
        GatherAndScatter(rail);
        engine.RunFrames(3);
        const Rigidbody& body = *rail.GetComponent<Rigidbody>();
        const Vec3 v = body.velocity();
        const Vec3 expected = Vec3(push.x, 0, push.z) / body.mass();
        EXPECT_NEAR(Vec3(v.x, 0, v.z).magnitude(), expected.magnitude(),
                    0.2f * expected.magnitude() + 0.05f);
        if (c.radius > 0 && expected.magnitude() > 0.5f) {
            EXPECT_GT(Vec3::Dot(Vec3(v.x, 0, v.z).normalized(), expected.normalized()), 0.95f);
        }
    }
}

}  // namespace
