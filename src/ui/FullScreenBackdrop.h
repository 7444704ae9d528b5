#pragma once
// Stretches its element over the whole screen although it sits inside the safe area, so a
// panel's dimming reaches under the notch and the home bar instead of stopping at the safe
// area's edge. Fitted when enabled and again each late frame step while it shows (a screen that
// turns or a window that is resized).

#include "platform/SceneGraph.h"
#include "platform/ui/RectTransform.h"

class FullScreenBackdrop : public Component {
    TL_COMPONENT(FullScreenBackdrop)
public:
    // Sets the element's offsets from its parent so that it covers the screen.
    void Fit();

protected:
    void OnEnabled() override;
    void OnLateFrameStep() override;
};
