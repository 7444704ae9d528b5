/*
 * Looks the main camera up once, then copies its rotation late in each frame while the reference
 * holds.
 */
#include "camera/AlignToCamera.h"

void AlignToCamera::OnFirstRun() {
    mainCam = Camera::main();
}

void AlignToCamera::OnLateFrameStep() {
    CameraAlignment();
}

void AlignToCamera::CameraAlignment() {
    if (Camera* camera = mainCam.get())
        sceneObject().SetRotation(camera->sceneObject().rotation());
}
