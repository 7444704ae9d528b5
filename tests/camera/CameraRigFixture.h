#pragma once
// A scene for the camera components: a target to frame, a main camera with a brain, and the
// virtual cameras a test adds; the headless platform, so tweens, physics and events run.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera/MainCameraAngle.h"
#include "camera/MidCamAngle.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/Rendering.h"
#include "platform/VirtualCamera.h"

class CameraRigFixture : public ::testing::Test {
protected:
    CameraRigFixture() {
        // The framings shared by every instance outlive a test; start each from the defaults.
        MainCameraAngle::offset = {3, 13, -15};
        MainCameraAngle::angle = {24, -10, 0};
        MidCamAngle::offset = {0, 0, 0};
        MidCamAngle::angle = {0, 0, 0};
        InstallHeadlessPlatform(engine);
    }

    // Builds the scene with `more` (called again for each load) and runs its first frame.
    void Build(std::function<void()> more) {
        engine.SetBuildList({{"Rig", [this, more] {
                                  target = &SceneObject::Create("Target");
                                  SceneObject& main = SceneObject::Create("Main Camera");
                                  main.SetTag("MainCamera");
                                  main.AddComponent<Camera>();
                                  brain = &main.AddComponent<CameraBrain>();
                                  more();
                              }}});
        engine.LoadScene(0);
        engine.Step(0.0);
    }
    void Seconds(float seconds, double frame = 1.0 / 60.0) {
        engine.RunFrames(static_cast<int>(seconds / frame + 0.5), frame);
    }

    // A virtual camera on its own object, following and looking at the target.
    VirtualCamera& AddCamera(const std::string& name, int priority = 10) {
        SceneObject& o = SceneObject::Create(name);
        VirtualCamera& camera = o.AddComponent<VirtualCamera>();
        camera.priority = priority;
        camera.follow = target;
        camera.lookAt = target;
        return camera;
    }

    Engine engine;
    SceneObject* target = nullptr;
    CameraBrain* brain = nullptr;
};
