#pragma once
// Keeps a flat scene item (a label, a sign) turned the same way as the main camera, after all
// frame steps.

#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class AlignToCamera : public Component {
    TL_COMPONENT(AlignToCamera)

    // Taken when first run from the platform's main camera.
    Ref<Camera> mainCam;

    void CameraAlignment();

    TL_FIELDS(AlignToCamera, t) { (void)t; }

protected:
    void OnFirstRun() override;
    void OnLateFrameStep() override;
};
