// The sideways drag controller, driven by scripted touches through the scene's input manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FingerRig.h"
#include "playground/MyCharacterController.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "input/InputManager.h"

namespace {

using vexoEventSystem::EventManager;

// Signed local yaw in degrees.
float Lean(const SceneObject& o) {
    const float y = o.localEulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
}

class MyCharacterControllerTest : public ::testing::Test {
protected:
    // Set while the rig builds its scene, so declared before it.
    SceneObject* runner = nullptr;
    MyCharacterController* controller = nullptr;
    FingerRig rig{[this] {
        SceneObject::Create("Input").AddComponent<InputManager>();
        SceneObject& road = SceneObject::Create("Road");
        road.SetPosition({5, 0, 10});
        runner = &SceneObject::Create("Runner", &road);
        controller = &runner->AddComponent<MyCharacterController>();
        controller->rotation = true;
        controller->position = true;
    }};

    // A finger that lands at `from` and drags to `to` over `frames` frames, then stays down.
    void Drag(Vec2 from, Vec2 to, int frames) {
        rig.input().TouchDown(1, from).DragTouch(1, from, to, frames).Wait();
    }
    float x() const { return runner->localPosition().x; }
};

TEST_F(MyCharacterControllerTest, ADragFarToOneSideStopsAtTheTrackLimitLeaningAtMostItsLimit) {
    float largestLean = 0.0f;
    for (int sweep = 0; sweep < 2; ++sweep) {
        Drag({0, 400}, {540, 400}, 10);
        for (int f = 0; f < 11; ++f) {
            rig.Run();
            largestLean = std::max(largestLean, Lean(*runner));
        }
        rig.input().TouchUp(1, {540, 400}).Wait();
        rig.Run();
    }
    // A screen's width is 540 px x 1/60 s x 0.22 = 1.98 units; the second sweep hits the limit.
    EXPECT_FLOAT_EQ(x(), 2.0f);
    EXPECT_LE(largestLean, 1.5f + 1e-4f);
    EXPECT_GT(largestLean, 1.0f);
    EXPECT_EQ(runner->localPosition().z, 0.0f);  // only sideways, in its road's space
}

TEST_F(MyCharacterControllerTest, InvertedControlsMirrorTheDrag) {
    controller->invertControls = true;
    Drag({100, 400}, {370, 400}, 10);
    rig.Run(12);
    EXPECT_NEAR(x(), -270.0f / 60.0f * 0.22f, 1e-4f);
    EXPECT_LT(Lean(*runner), 0.0f);
}

TEST_F(MyCharacterControllerTest, APointerAtRestStraightensItAndANewDragTurnsItAgainAtOnce) {
    Drag({100, 400}, {300, 400}, 10);
    rig.Run(11);
    EXPECT_GT(Lean(*runner), 0.5f);
    // Held still: half a second of delay, then a quarter of a second back to straight.
    rig.Run(25);
    EXPECT_GT(Lean(*runner), 0.5f);
    rig.Run(5 + 15 + 2);
    EXPECT_NEAR(Lean(*runner), 0.0f, 1e-3f);
    rig.input().TouchMove(1, {330, 400}).Wait();
    rig.Run();
    EXPECT_GT(Lean(*runner), 0.05f);
}

TEST_F(MyCharacterControllerTest, LiftingTheFingerStraightensIt) {
    Drag({100, 400}, {300, 400}, 10);
    rig.Run(11);
    rig.input().TouchUp(1, {300, 400});
    rig.Run(17);
    EXPECT_NEAR(Lean(*runner), 0.0f, 1e-3f);
}

TEST_F(MyCharacterControllerTest, StopUserInputFreezesItAndStartUserInputRestoresItsSwitches) {
    EventManager::Get<StopUserInput>()->Execute();
    EXPECT_FALSE(controller->rotation);
    EXPECT_FALSE(controller->position);
    Drag({100, 400}, {300, 400}, 10);
    rig.Run(11);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_NEAR(Lean(*runner), 0.0f, 1e-5f);
    EventManager::Get<StartUserInput>()->Execute();
    EXPECT_TRUE(controller->rotation);
    EXPECT_TRUE(controller->position);
    rig.input().DragTouch(1, {300, 400}, {400, 400}, 5);
    rig.Run(6);
    EXPECT_GT(x(), 0.3f);
    EXPECT_GT(Lean(*runner), 0.0f);
}

}  // namespace
