// Rigid bodies: falling and coming to rest, force modes, constant forces, kinematic following, and
// the same results for the same inputs.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace {

// Sets the mass even when the caller leaves it out, so the figures in these tests can rely on 1 kg
// whatever a new Rigidbody starts with.
Rigidbody& MakeBody(SceneObject& o, float mass = 1.0f) {
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    return rb;
}

TEST(PhysicsBody, FallsOntoABoxAndComesToRest) {
    Rigidbody* rb = nullptr;
    // The builder has run by the time the constructor returns, which is why it captures by
    // reference and rb can be used straight afterwards.
    PhysicsScene scene([&] {
        MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        rb = &MakeBody(MakeBox("Crate", Vec3(0, 5, 0), Vec3::one()));
    });
    scene.Steps(10);
    EXPECT_LT(rb->sceneObject().position().y, 5.0f);
    // Ten steps of 0.02 s under 9.81 m/s² give about -1.96 m/s, so -1 leaves room for a little
    // damping.
    EXPECT_LT(rb->velocity().y, -1.0f);

    scene.Steps(300);  // six seconds
    // The ground's top is at -0.5 + 0.5 = 0 and the crate is one unit high, so its centre rests at
    // 0.5.
    EXPECT_NEAR(rb->sceneObject().position().y, 0.5f, 0.03f);
    EXPECT_LT(rb->speed(), 0.01f);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(rb->sceneObject().position().x, 0.0f, 1e-3f);
}

TEST(PhysicsBody, ForceModesChangeVelocityByMassAndTime) {
    struct Case {
        ForceMode mode;
        float expectedAfterStep;  // velocity x after one step, from 10 along x on a 2 kg body
        float expectedAtOnce;
    };
    // With 10 along x, 2 kg and a 0.02 s step, Force gives 10 / 2 * 0.02 = 0.1 and Acceleration
    // 0.2, both due at the step; Impulse gives 5 and VelocityChange 10, both readable before it.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f, 0.0f},
        {ForceMode::Acceleration, 10.0f * 0.02f, 0.0f},
        {ForceMode::Impulse, 10.0f / 2.0f, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = nullptr;
        // A new scene for each mode, so the velocity starts from zero and nothing is left over
        // from the mode before.
        PhysicsScene scene([&] {
            rb = &MakeBody(MakeSphere("Ball", Vec3::zero(), 0.5f), 2.0f);
            rb->SetUseGravity(false);
        });
        rb->AddForce(Vec3(10, 0, 0), c.mode);
        EXPECT_NEAR(rb->velocity().x, c.expectedAtOnce, 1e-4f) << static_cast<int>(c.mode);
        scene.Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedAfterStep, 1e-4f) << static_cast<int>(c.mode);
        scene.Steps(1);  // a force acts for one step only
        EXPECT_NEAR(rb->velocity().x, c.expectedAfterStep, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(PhysicsBody, KinematicBodiesIgnoreForcesAndFollowTheirObject) {
    Rigidbody* rb = nullptr;
    PhysicsScene scene([&] {
        rb = &MakeBody(MakeBox("Lift", Vec3(0, 1, 0), Vec3::one()));
        rb->SetIsKinematic(true);
    });
    // If this got through, the lift would climb 2 units a step, 10 over the five steps.
    rb->AddForce(Vec3(0, 100, 0), ForceMode::VelocityChange);
    scene.Steps(5);
    EXPECT_EQ(rb->sceneObject().position(), Vec3(0, 1, 0));
    EXPECT_EQ(rb->velocity(), Vec3::zero());

    // Switched to dynamic it falls; back to kinematic it stays where it is put.
    rb->SetIsKinematic(false);
    scene.Steps(5);
    EXPECT_LT(rb->sceneObject().position().y, 1.0f);
    // The body is still falling at about 1 m/s here. Going kinematic has to drop that motion, or
    // the next steps would carry the object away from where it is put.
    rb->SetIsKinematic(true);
    rb->sceneObject().SetPosition(Vec3(3, 3, 3));
    scene.Steps(5);
    EXPECT_EQ(rb->sceneObject().position(), Vec3(3, 3, 3));
}

TEST(PhysicsBody, ConstantForceBalancingGravityHolds) {
    Rigidbody* rb = nullptr;
    PhysicsScene scene([&] {
        SceneObject& o = MakeSphere("Balloon", Vec3(0, 2, 0), 0.5f);
        rb = &MakeBody(o, 3.0f);
        // 3 kg * 9.81 cancels the weight. Over the one second below, an imbalance of just 0.01
        // m/s² would drift about 5 mm, past the 1 mm allowed.
        o.AddComponent<ConstantForce>().force = Vec3(0, 3.0f * 9.81f, 0);
    });
    scene.Steps(50);
    EXPECT_NEAR(rb->sceneObject().position().y, 2.0f, 1e-3f);
    rb->GetComponent<ConstantForce>()->SetEnabled(false);
    scene.Steps(50);
    // There is no ground in this scene: a second of free fall from 2 ends near -2.9.
    EXPECT_LT(rb->sceneObject().position().y, 0.0f);
}

TEST(PhysicsBody, AConstantForceLetsABodyItCannotMoveFallAsleep) {
    Rigidbody* crate = nullptr;
    Rigidbody* balloon = nullptr;
    PhysicsScene scene([&] {
        MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        SceneObject& c = MakeBox("Crate", Vec3(0, 0.6f, 0), Vec3::one());
        crate = &MakeBody(c);
        // The force is still applied while the crate rests, yet it must not keep waking it.
        c.AddComponent<ConstantForce>().force = Vec3(0, -10.0f, 0);  // pressed onto the ground
        SceneObject& b = MakeSphere("Balloon", Vec3(5, 2, 0), 0.5f);
        balloon = &MakeBody(b, 3.0f);
        b.AddComponent<ConstantForce>().force = Vec3(0, 3.0f * 9.81f, 0);  // held in the air
    });
    scene.Steps(200);  // four seconds
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_TRUE(balloon->IsSleeping());
    EXPECT_NEAR(balloon->sceneObject().position().y, 2.0f, 1e-3f);
    // Switching the force off wakes the balloon, and it falls.
    balloon->GetComponent<ConstantForce>()->SetEnabled(false);
    // The fall of 1.5 units takes about 28 steps, which leaves some 20 to settle at the sphere's
    // radius, 0.5.
    scene.Steps(50);
    EXPECT_NEAR(balloon->sceneObject().position().y, 0.5f, 0.05f);  // down on the ground
    // A push wakes the crate.
    crate->AddForce(Vec3(0, 5, 0), ForceMode::VelocityChange);
    // Read before any step: the push itself must wake the body, not the next step.
    EXPECT_FALSE(crate->IsSleeping());
    scene.Steps(5);
    // The constant force still presses down, so the crate slows at about 19.8 m/s²: 0.5 m up from
    // the push less 0.12 puts it near 0.88.
    EXPECT_GT(crate->sceneObject().position().y, 0.7f);
}

TEST(PhysicsBody, DisabledColliderLetsABodyFallThrough) {
    Rigidbody* rb = nullptr;
    SceneObject* ground = nullptr;
    PhysicsScene scene([&] {
        ground = &MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        rb = &MakeBody(MakeBox("Crate", Vec3(0, 0.6f, 0), Vec3::one()));
    });
    scene.Steps(100);
    EXPECT_NEAR(rb->sceneObject().position().y, 0.5f, 0.03f);
    // Asleep on the ground: taking the ground away must wake it.
    EXPECT_TRUE(rb->IsSleeping());
    ground->GetComponent<BoxCollider>()->SetEnabled(false);
    // Thirty steps of free fall from 0.5 end near -1.3. Waking more than about two steps late
    // would miss the -1 limit.
    scene.Steps(30);
    EXPECT_LT(rb->sceneObject().position().y, -1.0f);
}

// Boxes tumbling onto each other and a slope: many contacts, so any hidden nondeterminism shows.
std::vector<Vec3> RunPile() {
    std::vector<Rigidbody*> bodies;
    std::vector<Vec3> out;
    PhysicsScene scene([&] {
        MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        SceneObject& ramp = MakeBox("Ramp", Vec3(0, 1, 0), Vec3(4, 0.5f, 4));
        ramp.SetEulerAngles(Vec3(0, 0, 20));
        for (int i = 0; i < 12; ++i) {
            // The remainders by 3 and 4 give the twelve crates twelve different columns, closer
            // together than a crate is wide, so they strike each other on the way down.
            SceneObject& o = MakeBox("Crate", Vec3(0.3f * (i % 3), 3.0f + i, 0.2f * (i % 4)),
                                     Vec3(0.6f, 0.6f, 0.6f));
            o.SetEulerAngles(Vec3(10.0f * i, 7.0f * i, 0));
            bodies.push_back(&MakeBody(o, 1.0f + 0.1f * i));
        }
    });
    bodies[0]->AddTorque(Vec3(0, 5, 0), ForceMode::Impulse);
    scene.Steps(200);
    for (Rigidbody* rb : bodies) {
        out.push_back(rb->sceneObject().position());
        const Quat q = rb->sceneObject().rotation();
        // Each body adds two entries, position then rotation, so an odd index in a failure means a
        // rotation and index / 2 is the body. The w part is left out to fit a Vec3.
        out.emplace_back(q.x, q.y, q.z);
    }
    return out;
}

TEST(PhysicsBody, SameInputsGiveTheSamePositions) {
    // Each run builds and drops its own scene, so state carried over from the first would show up
    // in the second as well.
    const std::vector<Vec3> first = RunPile();
    const std::vector<Vec3> second = RunPile();
    // Must stop the test on a mismatch, since the loop indexes second by the size of first.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
}
}  // namespace
