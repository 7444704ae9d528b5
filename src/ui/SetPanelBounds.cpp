/*
 * Turns the safe area from screen pixels into anchor fractions of the screen, once, on the first
 * run.
 */
#include "ui/SetPanelBounds.h"

#include "platform/ui/Screen.h"

Rect SetPanelBounds::GetSafeArea() {
    return Screen::safeArea();
}

void SetPanelBounds::ApplySafeArea(Rect area) {
    if (!panel)
        return;
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    // On a 1000 by 2000 screen, an area at y 100 with height 1800 gives vertical anchors 0.05 and
    // 0.95.
    panel->SetAnchors({area.x / width, area.y / height},
                      {(area.x + area.width) / width, (area.y + area.height) / height});
    panel->SetSizeDelta(Vec2::zero());
    panel->SetAnchoredPosition(Vec2::zero());
}

void SetPanelBounds::OnFirstRun() {
    panel = GetComponent<RectTransform>();
    ApplySafeArea(GetSafeArea());
}
