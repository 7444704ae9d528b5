/*
 * Takes the renderer's material once, then shifts its offset every frame; without a renderer
 * nothing moves.
 */
#include "feedback/AnimateTiling.h"

#include "platform/Time.h"

void AnimateTiling::OnFirstRun() {
    if (MeshRenderer* renderer = GetComponent<MeshRenderer>())
        mat = &renderer->material();
}

void AnimateTiling::OnFrameStep() {
    if (mat != nullptr)
        mat->mainTextureOffset.y -= Time::deltaTime() * speed;
}
