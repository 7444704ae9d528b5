#pragma once
// The main follow camera's framing: a follow offset and a rotation shared by every instance (they
// outlive the level, so a height raised in one level is still there in the next), and a rise of
// the offset's height with a stack size handed to it. Sits on a VirtualCamera's object.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/VirtualCamera.h"

class MainCameraAngle : public Component {
    TL_COMPONENT(MainCameraAngle)

    // --- class-wide, for the life of the process
    static inline Vec3Int offset{3, 13, -15};
    static inline Vec3Int angle{24, -10, 0};
    // The last one created.
    static inline Ref<MainCameraAngle> instance;

    // --- designer-set
    int riseStartStackCount = 15;
    float riseAmountForEachBall = 0.5f;
    int maxCameraY = 19;

    // --- run-time
    Tween riseTween;
    // Offset height before the first rise; 0: not recorded yet.
    int cameraYBeforeRising = 0;

    // --- framing
    void ChangeCameraOffset();
    // Tweens the follow offset to `offset` in 0.5 s, replacing a tween still running.
    void ChangeCameraOffsetSlowly();
    void ChangeCameraAngle();

    // --- the rise with the stack
    void ChangeYForTopStack(int stackCount);
    void SetCameraYBeforeRising();
    void ResetCameraToBeforeRising();

    TL_FIELDS(MainCameraAngle, t) {
        t.Field("riseStartStackCount", &MainCameraAngle::riseStartStackCount);
        t.Field("riseAmountForEachBall", &MainCameraAngle::riseAmountForEachBall).Size();
        t.Field("maxCameraY", &MainCameraAngle::maxCameraY);
    }
    // Needs a VirtualCamera on its object.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;

private:
    Ref<VirtualCamera> _virtualCamera;
};
