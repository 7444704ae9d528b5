#pragma once
// A plain smoothed follow rig: after all frame steps its object closes a share of the way to the
// follow target plus a world offset (the share grows with frame time x followSpeed, and a long
// frame lands on the goal). The camera it carries is the first one among its children.

#include <vector>

#include "camera/CameraShakeTypeEntry.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class CameraController : public Component {
    TL_COMPONENT(CameraController)

    // --- designer-set
    Ref<SceneObject> followTarget;
    // Share of the gap closed per second of frame time.
    float followSpeed = 0.0f;
    Vec3 offset;
    std::vector<CameraShakeTypeEntry> shakeTypes;

    // --- use
    Camera* MainCamera() const { return _camera.get(); }
    void SetCanFollow(bool value) { _canFollow = value; }
    bool canFollow() const { return _canFollow; }
    // Puts the rig at the target plus the offset at once.
    void TeleportCameraToFollowTarget();
    void OnLevelStarted(int t);

    TL_FIELDS(CameraController, t) {
        t.Field("followTarget", &CameraController::followTarget);
        t.Field("followSpeed", &CameraController::followSpeed).Speed();
        t.Field("offset", &CameraController::offset).Position();
        t.Field("shakeTypes", &CameraController::shakeTypes);
    }

protected:
    void OnCreated() override;
    void OnLateFrameStep() override;

private:
    Ref<Camera> _camera;
    bool _canFollow = true;
    bool _isShaking = false;
};
