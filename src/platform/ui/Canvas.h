#pragma once
// A screen-space overlay: the root of a user-interface tree, drawn over the 3D scene. Canvases
// with a higher sortingOrder are drawn on top and receive pointers first; a canvas below another
// canvas is only a part of that tree.
//
// The canvas rectangle covers the whole screen. Its size in canvas units is the screen size
// divided by scale(): with ScaleWithScreenSize a layout authored for referenceResolution keeps
// its proportions on every screen.

#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas final : public Component {
    TL_COMPONENT(Canvas)

    // --- designer settings
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;              // ConstantPixelSize
    Vec2 referenceResolution{1080, 1920};  // ScaleWithScreenSize
    float matchWidthOrHeight = 0.0f;       // 0 follows the width, 1 the height

    // --- layout
    // Screen pixels per canvas unit.
    float scale() const;
    // The canvas rectangle in canvas units.
    Vec2 size() const;
    // Not inside another canvas.
    bool isRootCanvas() const;
    // Places a root canvas's object over the screen: centred, scaled by scale().
    void ApplyToTransform();

    // Every enabled canvas, root or not, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();

    TL_FIELDS(Canvas, t) {
        t.Field("sortingOrder", &Canvas::sortingOrder);
        t.Field("scaleMode", &Canvas::scaleMode);
        t.Field("scaleFactor", &Canvas::scaleFactor).Above(0).Ratio();
        t.Field("referenceResolution", &Canvas::referenceResolution).Above(0).Size();
        t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).Range(0, 1);
    }
    ~Canvas() override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
};

TL_ENUM_NAMES(CanvasScaleMode, {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
              {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"});
