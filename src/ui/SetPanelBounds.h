#pragma once
// Fits a panel into the screen's safe area (the part not covered by notches, rounded corners or
// system bars) by its anchors, once, when first run.

#include "platform/SceneGraph.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"

class SetPanelBounds : public Component {
    TL_COMPONENT(SetPanelBounds)

    // The panel's rectangle; taken from its own object when first run.
    Ref<RectTransform> panel;

    static Rect GetSafeArea();
    static float GetSafeAreaX() { return GetSafeArea().x; }
    // Anchors the panel so that it covers exactly `area` (screen pixels).
    void ApplySafeArea(Rect area);

protected:
    void OnFirstRun() override;
};
