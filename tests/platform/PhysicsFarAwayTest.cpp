// Poses no level has, reaching the physics at run time: an object moved a world away, a body
// thrown at an absurd speed, a collider under a hugely scaled parent, a controller asked to
// walk across the universe, a position that is not a number. The world keeps stepping and
// answering queries, and what is near the origin goes on as before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "PhysicsTestScene.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FarCase {
    const char* what;
    // Runs once the yard below has settled.
    std::function<void(std::vector<SceneObject*>& crates)> act;
};

// A ground, a ball resting on it, and a few static crates: few enough that the fixed tree is
// rebuilt bottom-up when something joins it.
struct Yard {
    SceneObject* ground = nullptr;
    Rigidbody* ball = nullptr;
    std::vector<SceneObject*> crates;

    void Build() {
        ground = &MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        SceneObject& b = MakeSphere("Ball", Vec3(-6, 0.5f, -6), 0.5f);
        ball = &b.AddComponent<Rigidbody>();
        for (int i = 0; i < 8; ++i)
            crates.push_back(&MakeBox("Crate", Vec3(i * 2.0f, 0.5f, 5), Vec3::one()));
    }
};

}  // namespace

TEST(PhysicsFarAway, TheWorldKeepsSteppingAndAnswering) {
    const FarCase cases[] = {
        {"two static crates added 1e38 m away",
         [](std::vector<SceneObject*>&) {
             MakeBox("Far", Vec3(1e38f, 0, 0), Vec3::one());
             MakeBox("Farther", Vec3(1e38f, 0, 1), Vec3::one());
         }},
        {"static crates added 3e38 m away",
         [](std::vector<SceneObject*>&) {
             for (int i = 0; i < 40; ++i)
                 MakeBox("Far", Vec3(3e38f, i % 2 == 0 ? 3e38f : -3e38f, 3e38f), Vec3::one());
         }},
        {"static crates moved 1e38 m away",
         [](std::vector<SceneObject*>& crates) {
             for (size_t i = 0; i < crates.size(); i += 2)
                 crates[i]->SetPosition(Vec3(i % 4 == 0 ? 1e38f : -1e38f, 3e38f, 0));
         }},
        {"a crate at infinity and one that is not a number",
         [](std::vector<SceneObject*>& crates) {
             crates[0]->SetPosition(Vec3(kInf, 0, 0));
             crates[1]->SetPosition(Vec3(0, kNaN, 0));
         }},
        {"a body placed 1e37 m away, left to fall asleep there",
         [](std::vector<SceneObject*>& crates) {
             crates[3]->AddComponent<Rigidbody>().SetUseGravity(false);
             crates[3]->SetPosition(Vec3(1e37f, -1e37f, 1e37f));
         }},
        {"a body thrown at 1e30 m/s",
         [](std::vector<SceneObject*>& crates) {
             Rigidbody& rb = crates[4]->AddComponent<Rigidbody>();
             rb.AddForce(Vec3(1e30f, 1e30f, 0), ForceMode::VelocityChange);
         }},
        {"a body pushed by a force of 1e38 N",
         [](std::vector<SceneObject*>& crates) {
             Rigidbody& rb = crates[5]->AddComponent<Rigidbody>();
             rb.AddForce(Vec3(0, 3e38f, -3e38f), ForceMode::Force);
         }},
        {"crates under a parent scaled by 1e30",
         [](std::vector<SceneObject*>& crates) {
             SceneObject& giant = SceneObject::Create("Giant");
             giant.SetLocalScale(Vec3(1e30f, 1e30f, 1e30f));
             crates[6]->SetParent(&giant, false);
             crates[7]->AddComponent<Rigidbody>();
             crates[7]->SetParent(&giant, false);
         }},
        {"a controller walking into crates 1e37 m away",
         [](std::vector<SceneObject*>& crates) {
             crates[0]->SetPosition(Vec3(1e37f, 0.5f, 1e37f));
             crates[1]->SetPosition(Vec3(1e37f + 2e30f, 0.5f, 1e37f));
             SceneObject& walker = SceneObject::Create("Walker");
             walker.SetPosition(Vec3(1e37f, 0, 1e37f));
             auto& cc = walker.AddComponent<CharacterController>();
             for (int i = 0; i < 20; ++i)
                 cc.Move(Vec3(1e30f, -1, 0));
         }},
        {"bodies of 1e-30 kg thrown against the ground",
         [](std::vector<SceneObject*>& crates) {
             for (int i = 0; i < 3; ++i) {
                 Rigidbody& rb = crates[i]->AddComponent<Rigidbody>();
                 rb.SetMass(1e-30f);
                 rb.AddForce(Vec3(0, -1e6f, 0), ForceMode::Force);
             }
         }},
        {"a controller walking 1e30 m in one move",
         [](std::vector<SceneObject*>&) {
             SceneObject& walker = SceneObject::Create("Walker");
             walker.SetPosition(Vec3(0, 1, -5));
             auto& cc = walker.AddComponent<CharacterController>();
             cc.Move(Vec3(1e30f, 0, -1e30f));
             cc.Move(Vec3(kNaN, 0, 0));
             cc.Move(Vec3(0, -1, 0));
         }},
    };
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.what);
        Yard yard;
        PhysicsScene scene([&] { yard.Build(); });
        scene.Steps(10);  // settled, the fixed tree built
        c.act(yard.crates);
        scene.Steps(200);  // past sleep, parking and several rebuilds of the trees

        // Queries near and far still answer.
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(Vec3(-10, 5, -10), Vec3(0, -1, 0), hit, 10.0f));
        EXPECT_EQ(&hit.collider->sceneObject(), yard.ground);
        Collider* found[64];
        EXPECT_GE(Physics::OverlapSphereNonAlloc(Vec3(-6, 0.5f, -6), 0.6f, found, 64), 1);
        (void)Physics::Raycast(Vec3(1e38f, 0, 0), Vec3(-1, 0, 0), hit, kInf);
        (void)Physics::OverlapSphereNonAlloc(Vec3(0, 1e38f, 0), 1e38f, found, 64);
        (void)Physics::SphereCast(Vec3(kNaN, 0, 0), 1.0f, Vec3(1, 0, 0), hit, 1e30f);

        // What is near the origin goes on as before.
        EXPECT_NEAR(yard.ball->sceneObject().position().y, 0.5f, 0.05f);
        yard.ball->AddForce(Vec3(2, 0, 0), ForceMode::VelocityChange);
        scene.Steps(10);
        EXPECT_GT(yard.ball->sceneObject().position().x, -5.8f);
    }
}
