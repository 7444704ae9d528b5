#pragma once
// A second camera's framing with two end-of-game framings. Its offset and rotation are shared by
// every instance for the life of the process, like the main camera's: once the first-person end
// framing has been used, later levels' cameras start from it.

#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualCamera.h"

class MidCamAngle : public Component {
    TL_COMPONENT(MidCamAngle)

    // --- class-wide, for the life of the process
    static inline Vec3Int offset{0, 0, 0};
    static inline Vec3Int angle{0, 0, 0};
    // The last one created.
    static inline Ref<MidCamAngle> instance;

    // --- framing
    void ChangeCameraOffset();
    void ChangeCameraAngle();
    // The first-person end framing: offset (6, 10, 0) from now on, aim raised to (0, 6.5, 0).
    void FPSEndGameState();
    // The third-person end framing: only the rotation changes.
    void NonFPSEndGameState();

    TL_FIELDS(MidCamAngle, t) { (void)t; }
    // Needs a VirtualCamera on its object.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;

private:
    Ref<VirtualCamera> _virtualCamera;
};
