/*
 * Derives the element's offsets from its parent's rectangle on the screen, keeping no state
 * between calls, so repeated fitting gives the same result while nothing moves.
 */
#include "ui/FullScreenBackdrop.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

void FullScreenBackdrop::Fit() {
    RectTransform* self = GetComponent<RectTransform>();
    RectTransform* parent = self != nullptr ? self->parentRect() : nullptr;
    const Canvas* canvas = self != nullptr ? self->canvas() : nullptr;
    if (parent == nullptr || canvas == nullptr)
        return;
    const float scale = canvas->scale();
    // The offsets below are divided by the scale.
    if (scale <= 0.0f)
        return;
    const Rect inside = parent->screenRect();
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    self->SetAnchors(Vec2::zero(), Vec2::one());
    // With stretched anchors the offsets count from the parent's corners. A parent that starts 100
    // pixels up, at scale 2, gives a lower offset of -50.
    self->SetOffsets(Vec2(-inside.xMin(), -inside.yMin()) * (1.0f / scale),
                     Vec2(width - inside.xMax(), height - inside.yMax()) * (1.0f / scale));
}

void FullScreenBackdrop::OnEnabled() {
    Fit();
}

void FullScreenBackdrop::OnLateFrameStep() {
    Fit();
}
