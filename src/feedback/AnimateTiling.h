#pragma once
// Scrolls its object's texture steadily (conveyor belts, water): the material's main texture
// offset moves down by `speed` texture units per second.

#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class AnimateTiling : public Component {
    TL_COMPONENT(AnimateTiling)
public:
    float speed = 0.0f;

    // The object's own material instance, taken when first run.
    Material* mat = nullptr;

    TL_FIELDS(AnimateTiling, t) { t.Field("speed", &AnimateTiling::speed).Speed(); }

protected:
    void OnFirstRun() override;
    void OnFrameStep() override;
};
