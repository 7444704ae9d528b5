// The cart's wheels turn with the cart's own travel: forward and back, whichever way a wheel
// faces, and not at all when the cart slides sideways.
#include <gtest/gtest.h>

#include "cart/RollingWheel.h"
#include "platform/Engine.h"

namespace {

class RollingWheelTest : public ::testing::Test {
protected:
    void Build() {
        engine.SetBuildList({{"Wheels", [this] {
                                  cart = &SceneObject::Create("Cart");
                                  cart->SetEulerAngles({0, 30, 0});  // any heading
                                  for (float yaw : {0.0f, 180.0f}) {
                                      SceneObject& w = SceneObject::Create("Wheel", cart);
                                      w.SetLocalEulerAngles({0, yaw, 0});
                                      RollingWheel& wheel = w.AddComponent<RollingWheel>();
                                      wheel.radius = 0.5f;
                                      wheels.push_back(&wheel);
                                  }
                              }}});
        engine.LoadScene(0);
        engine.Step(0.0);
    }
    // Moves the cart along its own axes over `frames` frames.
    void Travel(Vec3 local, int frames = 10) {
        for (int i = 0; i < frames; ++i) {
            cart->Translate(local / static_cast<float>(frames), Space::Self);
            engine.RunFrames(1);
        }
    }
    // Where the top of a wheel has gone, in the cart's axes.
    Vec3 Top(const RollingWheel& wheel) const {
        return cart->InverseTransformDirection(wheel.sceneObject().rotation() * Vec3::up());
    }

    Engine engine;
    SceneObject* cart = nullptr;
    std::vector<RollingWheel*> wheels;
};

TEST_F(RollingWheelTest, AQuarterTurnOfTravelTurnsTheTopForwardOnBothSides) {
    Build();
    const float quarter = 2.0f * MathF::PI * 0.5f / 4.0f;
    Travel({0, 0, quarter});
    for (RollingWheel* wheel : wheels) {
        EXPECT_NEAR(wheel->angle(), 90.0f, 0.01f);
        const Vec3 top = Top(*wheel);
        EXPECT_NEAR(top.z, 1.0f, 1e-3f);  // the top rolled forward, as on the ground
        EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    }
    Travel({0, 0, -quarter});  // back again
    for (RollingWheel* wheel : wheels)
        EXPECT_NEAR(Top(*wheel).y, 1.0f, 1e-3f);
    Travel({0, 0, -quarter});
    for (RollingWheel* wheel : wheels)
        EXPECT_NEAR(wheel->angle(), 270.0f, 0.01f);
}

TEST_F(RollingWheelTest, SidewaysAndVerticalTravelDoNotTurnIt) {
    Build();
    Travel({2, 1, 0});
    for (RollingWheel* wheel : wheels) {
        EXPECT_NEAR(wheel->angle(), 0.0f, 1e-3f);
        EXPECT_NEAR(Top(*wheel).y, 1.0f, 1e-5f);
    }
}

}  // namespace
