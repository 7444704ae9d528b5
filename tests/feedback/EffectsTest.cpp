// The floating text and the small self-running effects, headless: what they look like over
// time, and that pooled ones go back to their pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "feedback/AnimateTiling.h"
#include "feedback/BackAndForthMovement.h"
#include "feedback/BigToSmallDoScale.h"
#include "feedback/DisableAfterSeconds.h"
#include "feedback/PopUp3DText.h"
#include "feedback/ScaleUpAndDown.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/Rendering.h"
#include "rails/PoolManager.h"

namespace {

// Runs effects on a real engine without a display and looks at scales, colours and positions after
// a given number of frames.
class Effects : public ::testing::Test {
protected:
    // Installed before any test loads a scene, so the scenes are built on the headless platform.
    Effects() { InstallHeadlessPlatform(engine); }

    // A level at `index` (of three scenes) with a camera, a pool of `pooled` (2 copies, type
    // Example) if given, and whatever `extra` adds.
    void Load(int index, std::function<SceneObject&()> pooled, std::function<void()> extra = {}) {
        // Captures by value, because the engine keeps this builder in its build list after Load
        // has returned and its parameters are gone.
        auto build = [pooled, extra] {
            SceneObject& cam = SceneObject::Create("Main Camera");
            cam.SetTag("MainCamera");
            cam.SetEulerAngles({30, 20, 0});
            cam.AddComponent<Camera>();
            if (pooled) {
                SceneObject& o = SceneObject::Create("Pools");
                PoolManager& pools = o.AddComponent<PoolManager>();
                PoolManager::ObjectPool record;
                // The template is made while the scene is being built, so every load gets a new
                // one.
                record.prefab = &pooled();
                record.maximumInstances = 2;
                record.poolType = Pools::Types::Example;
                pools.pools.push_back(record);
            }
            if (extra)
                extra();
        };
        // The three scenes are identical, so only the index can make an effect behave differently.
        engine.SetBuildList({{"First", build}, {"Second", build}, {"Level", build}});
        engine.LoadScene(index);
        engine.RunFrames(1);
    }
    // Dereferences the pool without a check, so call it only after a Load that was given a
    // template.
    PoolManager::ObjectPool& Pool() {
        return *PoolManager::Instance->GetObjectPool(Pools::Types::Example);
    }
    // Converts to frames of 1/60 s. Adding a half rounds to the nearest frame, so 0.15 s gives 9
    // even if the float product falls just below it.
    void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    Engine engine;
};

// The effect sits on the label, a child, while the pool lends out the root. Scale, colour and
// position all differ from plain defaults, so an effect that restored defaults instead of the
// label's own look would be noticed.
SceneObject& TextTemplate() {
    SceneObject& root = CreateTemplate("FloatingText");
    SceneObject& label = CreateTemplate("Label", &root);
    label.SetLocalScale({0.5f, 0.5f, 0.5f});
    TextLabel3D& text = label.AddComponent<TextLabel3D>();
    text.text = "+1";
    text.color = Color(1, 0.8f, 0.2f, 1);
    text.anchoredPosition = Vec2(4, 10);
    label.AddComponent<PopUp3DText>().poolType = Pools::Types::Example;
    return root;
}

TEST_F(Effects, FloatingTextPopsRisesFadesAndComesBackLookingAsItWas) {
    Load(2, TextTemplate);
    SceneObject* text = PoolManager::Instance->Spawn(Pools::Types::Example, Vec3(0, 2, 0));
    ASSERT_NE(text, nullptr);
    SceneObject& label = *text->GetChild(0);
    TextLabel3D& shown = *label.GetComponent<TextLabel3D>();
    const Quat camera = Camera::main()->sceneObject().rotation();
    // The label takes on the camera's rotation, here 30 degrees down and 20 to the side, so the
    // text faces the viewer.
    EXPECT_LT(Quat::Angle(label.rotation(), camera), 0.1f);

    Seconds(0.3f);
    EXPECT_LT(shown.color.a, 1.0f);
    EXPECT_GT(shown.anchoredPosition.y, 10.0f);  // rising since 0.125 s
    EXPECT_NE(label.localScale(), Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Pool().lentOutCount(), 1);

    // 0.55 s after the spawn, or 33 frames: the effect is over and the copy has gone back by
    // itself.
    Seconds(0.25f);
    EXPECT_EQ(Pool().lentOutCount(), 0);
    EXPECT_FALSE(text->activeSelf());
    // Exact comparisons: the saved look is put back, not approached, so errors cannot build up
    // from one use to the next.
    EXPECT_EQ(shown.color, Color(1, 0.8f, 0.2f, 1));
    EXPECT_EQ(shown.anchoredPosition, Vec2(4, 10));
    EXPECT_EQ(label.localScale(), Vec3(0.5f, 0.5f, 0.5f));
    // Must be cleared before the copy is reused, since showing a label again while it is rising
    // does not start the effect.
    EXPECT_FALSE(label.GetComponent<PopUp3DText>()->risingAndFading);

    // The next use plays the whole effect again from the same look.
    SceneObject* again = PoolManager::Instance->Spawn(Pools::Types::Example, Vec3(0, 2, 0));
    Seconds(0.3f);
    EXPECT_LT(again->GetChild(0)->GetComponent<TextLabel3D>()->color.a, 1.0f);
}

TEST_F(Effects, FloatingTextDoesNothingInTheFirstTwoScenes) {
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        Load(index, TextTemplate);
        SceneObject* text = PoolManager::Instance->Spawn(Pools::Types::Example, Vec3(0, 2, 0));
        Seconds(1.0f);
        // A full second later it is still out, where in the third scene it is back after 0.55 s.
        // Nothing returns it here, and its colour has not begun to fade.
        EXPECT_EQ(Pool().lentOutCount(), 1);
        EXPECT_EQ(text->GetChild(0)->GetComponent<TextLabel3D>()->color.a, 1.0f);
    }
}

TEST_F(Effects, FloatingTextShownAgainWhileRisingDoesNotStartOver) {
    Load(2, TextTemplate);
    SceneObject* text = PoolManager::Instance->Spawn(Pools::Types::Example, Vec3(0, 2, 0));
    // Past 0.125 s, so the label is already rising when it is hidden and shown again.
    Seconds(0.2f);
    text->GetChild(0)->SetActive(false);
    text->GetChild(0)->SetActive(true);
    // 12 + 21 frames make the same 33 as in the undisturbed run above.
    Seconds(0.35f);  // 0.55 s after the spawn: back home on the first effect's clock
    EXPECT_EQ(Pool().lentOutCount(), 0);
}

// Particles and timer both sit on the root, the object that the pool itself switches on and off.
SceneObject& BurstTemplate() {
    SceneObject& root = CreateTemplate("Burst");
    root.AddComponent<ParticleEffect>();
    root.AddComponent<DisableAfterSeconds>().poolType = Pools::Types::Example;
    return root;
}

TEST_F(Effects, ATimedEffectPlaysOnEverySpawnAndIsBackInItsPoolASecondLater) {
    Load(2, BurstTemplate);
    // The second round shows that particles and timer start afresh on a copy that has been used
    // before.
    for (int use = 0; use < 2; ++use) {
        SceneObject* burst = PoolManager::Instance->Spawn(Pools::Types::Example, Vec3(1, 0, 0));
        ASSERT_NE(burst, nullptr);
        EXPECT_TRUE(burst->GetComponent<ParticleEffect>()->isPlaying());
        // 54 frames, six short of the second; the 9 that follow bring it to 63, just past it.
        Seconds(0.9f);
        EXPECT_EQ(Pool().lentOutCount(), 1);
        Seconds(0.15f);
        EXPECT_EQ(Pool().lentOutCount(), 0);
    }
}

TEST_F(Effects, BigToSmallShowsDoubleSizeFirstAndItsOwnSizeAfterThreeQuartersOfASecond) {
    SceneObject* shrinking = nullptr;
    engine.SetBuildList({{"Level", [&shrinking] {
                              shrinking = &SceneObject::Create("Coin");
                              shrinking->AddComponent<BigToSmallDoScale>();
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    // Its own scale is 1, so the effect must already show 2 after the very first frame, without a
    // glimpse of the normal size.
    EXPECT_LT(Vec3::Distance(shrinking->localScale(), Vec3(2, 2, 2)), 1e-4f);
    Seconds(0.75f);
    EXPECT_LT(Vec3::Distance(shrinking->localScale(), Vec3::one()), 1e-4f);
}

TEST_F(Effects, APulseGoesBetweenItsSizeAnd120PercentEveryHalfSecond) {
    SceneObject* button = nullptr;
    engine.SetBuildList({{"Level", [&button] {
                              button = &SceneObject::Create("Button");
                              // A scale other than 1 shows that the pulse is relative: 2 x 1.2 =
                              // 2.4, and not 1.2.
                              button->SetLocalScale({2, 2, 2});
                              button->AddComponent<ScaleUpAndDown>();
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    // Both start outside the possible range, so the first sample replaces them.
    float low = 10, high = 0;
    for (int i = 0; i < 60; ++i) {
        engine.RunFrames(1);
        low = std::min(low, button->localScale().x);
        high = std::max(high, button->localScale().x);
        // i counts from zero, so i = 14 is looked at after 15 frames, a quarter of a second.
        if (i == 14 || i == 44) {  // 0.25 s and 0.75 s: the top of a pulse
            EXPECT_NEAR(button->localScale().x, 2.4f, 0.01f);
        }
        if (i == 29 || i == 59) {  // 0.5 s and 1 s: back to its size
            EXPECT_NEAR(button->localScale().x, 2.0f, 0.01f);
        }
    }
    // The samples above check single moments; the extremes make sure that no frame in between goes
    // below the size or beyond 120 percent.
    EXPECT_NEAR(low, 2.0f, 0.01f);
    EXPECT_NEAR(high, 2.4f, 0.01f);
}

TEST_F(Effects, ATextureScrollsAtItsSpeedAndASlideGoesOutAndBackAlongItsAxis) {
    SceneObject* belt = nullptr;
    SceneObject* slider = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              belt = &SceneObject::Create("Belt");
                              belt->AddComponent<MeshRenderer>().SetSharedMaterial(
                                  Material::Create("Belt", Color::white()));
                              // Half a texture length per second, downwards: after 0.5 s the
                              // offset is -0.25.
                              belt->AddComponent<AnimateTiling>().speed = 0.5f;
                              slider = &SceneObject::Create("Slider");
                              slider->SetPosition({1, 0, 0});
                              slider->SetEulerAngles({0, 90, 0});  // its forward is world +x
                              auto& move = slider->AddComponent<BackAndForthMovement>();
                              // Three units along its own forward axis, so from (1, 0, 0) it
                              // reaches (4, 0, 0) and not a point along world z.
                              move.moveAmount = 3;
                              move.moveDuration = 0.5f;
                              move.axis = BackAndForthMovement::Axis::Z;
                              // A straight curve keeps the speed even; the checks fall on the two
                              // ends of the slide.
                              move.ease = AnimationCurve::Linear(0, 0, 1, 1);
                          }}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    Seconds(0.5f);
    EXPECT_NEAR(belt->GetComponent<MeshRenderer>()->sharedMaterial()->mainTextureOffset.y,
                -0.5f * 0.5f, 0.02f);
    EXPECT_LT(Vec3::Distance(slider->position(), Vec3(4, 0, 0)), 0.05f);
    // The way back takes another 0.5 s, so a whole round lasts twice moveDuration.
    Seconds(0.5f);
    EXPECT_LT(Vec3::Distance(slider->position(), Vec3(1, 0, 0)), 0.05f);
}

}  // namespace
