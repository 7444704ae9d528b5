#pragma once
// An engine with tweens installed and an empty scene holding one object, stepped in frames of
// 0.25 s (exact in binary, so times add up exactly).

#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/tween/TweenService.h"

class TweenFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;

    void SetUp() override {
        engine = std::make_unique<Engine>();
        InstallTweens(*engine);
        engine->SetBuildList({{"Tweens", [] { SceneObject::Create("Box"); }}});
        engine->LoadScene(0);
        engine->RunFrames(1, kFrame);
        box = engine->objects().front();
        Tween::SetDefaultEase(Ease::Linear);
    }
    void TearDown() override { engine.reset(); }

    void Frames(int n) { engine->RunFrames(n, kFrame); }
    TweenService& service() { return *engine->GetService<TweenService>(); }

    static void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
        EXPECT_NEAR(actual.x, expected.x, eps);
        EXPECT_NEAR(actual.y, expected.y, eps);
        EXPECT_NEAR(actual.z, expected.z, eps);
    }

    std::unique_ptr<Engine> engine;
    SceneObject* box = nullptr;
};
