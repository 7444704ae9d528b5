// The backend-free rendering data: materials, trails, particles, cameras, the enabled lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Rendering.h"

namespace {

struct RenderData : public ::testing::Test {
    Engine engine;
    void SetUp() override {
        engine.SetBuildList({{"Empty", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
};

// Compares addresses and does not dereference the argument, so it can also be asked about a
// renderer that has already been destroyed.
bool Listed(const MeshRenderer* r) {
    const auto& list = MeshRenderer::active();
    return std::find(list.begin(), list.end(), r) != list.end();
}

TEST_F(RenderData, OwnMaterialLeavesSharedOneAlone) {
    auto shared = Material::Create("Rail", TeamColors::Red);
    SceneObject& a = SceneObject::Create("A");
    SceneObject& b = SceneObject::Create("B");
    auto& ra = a.AddComponent<MeshRenderer>();
    auto& rb = b.AddComponent<MeshRenderer>();
    ra.SetSharedMaterial(shared);
    rb.SetSharedMaterial(shared);

    // The first call to material() gives this renderer its own instance, which sharedMaterial()
    // returns from then on. Two steps of -0.5 add up to -1 only if both reach that same instance;
    // a fresh copy on the second call would show -0.5.
    ra.material().mainTextureOffset.y -= 0.5f;
    Material& again = ra.material();  // the same instance, not a second copy
    again.mainTextureOffset.y -= 0.5f;

    EXPECT_FLOAT_EQ(ra.sharedMaterial()->mainTextureOffset.y, -1.0f);
    EXPECT_FLOAT_EQ(shared->mainTextureOffset.y, 0.0f);
    EXPECT_EQ(rb.sharedMaterial(), shared);

    // Setting a material list again drops the instance: the renderer shares again.
    ra.SetSharedMaterials({shared});
    EXPECT_EQ(ra.sharedMaterial(), shared);
}

TEST_F(RenderData, RenderersAreListedOnlyWhileEnabledAndActive) {
    SceneObject& o = SceneObject::Create("O");
    auto& r = o.AddComponent<MeshRenderer>();
    EXPECT_TRUE(Listed(&r));
    r.SetEnabled(false);
    EXPECT_FALSE(Listed(&r));
    r.SetEnabled(true);
    o.SetActive(false);
    EXPECT_FALSE(Listed(&r));
    o.SetActive(true);
    EXPECT_TRUE(Listed(&r));

    SceneObject& copy = Instantiate(o);
    auto* rc = copy.GetComponent<MeshRenderer>();
    EXPECT_TRUE(Listed(rc));
    Destroy(&copy);
    // Destruction waits for the end of the frame, so the copy leaves the list only once a frame
    // has run. From here on rc dangles and may only be compared.
    engine.RunFrames(1);
    EXPECT_FALSE(Listed(rc));
}

TEST_F(RenderData, TrailFollowsMovementAndForgetsOldPoints) {
    SceneObject& o = SceneObject::Create("Mover");
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;

    for (int i = 0; i < 30; ++i) {  // 0.5 s at 60 fps, moving 0.2 per frame
        o.Translate({0.2f, 0, 0}, Space::World);
        engine.RunFrames(1);
    }
    // Each step of 0.2 exceeds the minimum distance of 0.1, so a point is laid about once a frame.
    // Some 30 frames fit into the 0.5 s lifetime, and asking for more than 20 leaves room for
    // points that have just aged out.
    ASSERT_GT(trail.pointCount(), 20);
    EXPECT_NEAR(trail.point(trail.pointCount() - 1).position.x, o.position().x, 1e-4f);
    // Index 0 is the oldest point and the last index the newest, so position grows with the index
    // while age falls.
    EXPECT_LT(trail.point(0).position.x, trail.point(trail.pointCount() - 1).position.x);
    EXPECT_LE(trail.NormalisedAge(trail.pointCount() - 1), trail.NormalisedAge(0));

    // Standing still lays no point; the old ones age out.
    engine.RunFrames(40);
    // 40 frames at 60 fps last about 0.67 s, longer than the 0.5 s a point lives. One point is
    // still allowed to remain here, unlike below, where emission is off and the trail must empty
    // completely.
    EXPECT_LE(trail.pointCount(), 1);

    // Switching emission off stops new points even while moving.
    trail.emitting = false;
    for (int i = 0; i < 10; ++i) {
        o.Translate({0.2f, 0, 0}, Space::World);
        engine.RunFrames(1);
    }
    engine.RunFrames(40);
    EXPECT_EQ(trail.pointCount(), 0);
}

TEST_F(RenderData, TrailRingKeepsTheNewestPointsWhenFull) {
    SceneObject& o = SceneObject::Create("Fast");
    auto& trail = o.AddComponent<TrailRenderer>();
    // Such a long lifetime keeps ageing out of the test, so the capacity alone decides which
    // points are dropped.
    trail.time = 100.0f;
    const int frames = TrailRenderer::kMaxPoints * 2;
    for (int i = 0; i < frames; ++i) {
        o.Translate({1, 0, 0}, Space::World);
        engine.RunFrames(1);
    }
    ASSERT_EQ(trail.pointCount(), TrailRenderer::kMaxPoints);
    for (int i = 1; i < trail.pointCount(); ++i) {
        // Neighbours exactly one frame's movement apart show that the indices run from oldest to
        // newest even after the ring has wrapped, with no gap or jump at the seam.
        EXPECT_NEAR(trail.point(i).position.x - trail.point(i - 1).position.x, 1.0f, 1e-4f);
    }
    EXPECT_NEAR(trail.point(trail.pointCount() - 1).position.x, o.position().x, 1e-4f);

    trail.SetEnabled(false);
    // Switching the component off empties the trail at once, with no frame in between.
    EXPECT_EQ(trail.pointCount(), 0);
}

TEST_F(RenderData, ParticleBurstPlaysOutAndRepeatsWithTheSeed) {
    // Seeds the shared generator right before Play, so the burst depends on nothing drawn earlier.
    // The positions are copied out while the particles are alive, because the object is destroyed
    // before the lambda returns.
    auto burst = [&](uint64_t seed) {
        Random::InitState(seed);
        SceneObject& o = SceneObject::Create("Burst");
        o.SetPosition({0, 1, 0});
        auto& fx = o.AddComponent<ParticleEffect>();
        fx.burstCount = 12;
        fx.lifetime = 0.5f;
        // Without gravity nothing pulls a particle back down, so one sprayed upwards cannot fall
        // below its starting height of 1.
        fx.gravity = 0.0f;
        fx.Play();
        EXPECT_TRUE(fx.isPlaying());
        EXPECT_EQ(fx.particleCount(), 12);
        // Six frames are about 0.1 s, well inside the 0.5 s lifetime. The 30 further frames below
        // bring the total to about 0.6 s, by which time the effect must have stopped.
        engine.RunFrames(6);
        std::vector<Vec3> positions;
        for (int i = 0; i < fx.particleCount(); ++i)
            positions.push_back(fx.particle(i).position);
        for (const Vec3& p : positions)
            EXPECT_GE(p.y, 1.0f) << "bursts spray upwards";
        engine.RunFrames(30);
        EXPECT_FALSE(fx.isPlaying());
        Destroy(&o);
        return positions;
    };
    const auto first = burst(7);
    const auto again = burst(7);
    const auto other = burst(8);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], again[i]);
    EXPECT_NE(first[0], other[0]);
}

TEST_F(RenderData, ParticlesStopWhenTheirObjectIsDisabled) {
    SceneObject& o = SceneObject::Create("Burst");
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.burstCount = ParticleEffect::kMaxParticles + 10;  // clamped to the pool
    fx.Play();
    EXPECT_EQ(fx.particleCount(), ParticleEffect::kMaxParticles);
    o.SetActive(false);
    // Deactivating the object stops the effect immediately; no frame runs before this check.
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(RenderData, MainCameraPrefersTheTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject& other = SceneObject::Create("Minimap");
    auto& minimap = other.AddComponent<Camera>();
    // An untagged camera serves as the main one as long as no enabled camera carries the tag.
    // Disabling the tagged camera below brings this fallback back.
    EXPECT_EQ(Camera::main(), &minimap);
    SceneObject& mainObject = SceneObject::Create("Main");
    mainObject.SetTag("MainCamera");
    auto& cam = mainObject.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &cam);
    cam.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &minimap);
}

TEST_F(RenderData, WorldToScreenFollowsTheGameAxes) {
    SceneObject& o = SceneObject::Create("Cam");
    auto& cam = o.AddComponent<Camera>();
    o.SetPosition({0, 0, -10});
    const Vec2 screen{540, 960};
    struct Case {
        Vec3 world;
        bool right, up;
    };
    // The centre of a 540 by 960 screen is (270, 480). The z result is the depth along the view
    // direction, here 0 - (-10) = 10.
    const Vec3 centre = cam.WorldToScreenPoint({0, 0, 0}, screen);
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    // The first point has y = 0 and lands level with the centre, not above it, so its "up" is
    // false.
    const Case cases[] = {{{1, 0, 0}, true, false}, {{-1, 1, 0}, false, true}};
    for (const Case& c : cases) {
        const Vec3 s = cam.WorldToScreenPoint(c.world, screen);
        EXPECT_EQ(s.x > 270.0f, c.right);
        EXPECT_EQ(s.y > 480.0f, c.up);
    }
    // The depth is -20 - (-10) = -10; its sign is what tells a caller that the point cannot be
    // seen.
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}, screen).z, 0.0f) << "behind the camera";

    // Turned to look along +X, a point on +X is straight ahead.
    o.SetPosition({0, 0, 0});
    // A yaw of 90 degrees turns the view from +Z to +X, so the depth of the point is now its x of
    // 5.
    o.SetRotation(Quat::Euler(0, 90, 0));
    const Vec3 ahead = cam.WorldToScreenPoint({5, 0, 0}, screen);
    EXPECT_NEAR(ahead.x, 270.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 5.0f, 1e-4f);
}

TEST_F(RenderData, SceneLightingReplacesTheDefaults) {
    const Color defaultFog = RenderSettings::Current().fogColor;
    SceneObject& o = SceneObject::Create("Lighting");
    auto& lighting = o.AddComponent<SceneLighting>();
    lighting.settings.fogColor = Color(1, 0, 1, 1);
    // The change is visible without running a frame, even though it was made after the component
    // was added: Current() reflects the component's settings as they are now.
    EXPECT_EQ(RenderSettings::Current().fogColor, Color(1, 0, 1, 1));
    Destroy(&o);
    engine.RunFrames(1);
    EXPECT_EQ(RenderSettings::Current().fogColor, defaultFog);
}

}  // namespace
