#pragma once
// The layout rectangle of a user-interface object, placed relative to its parent's rectangle.
//
// Anchors are fractions of the parent rectangle (0,0 its bottom-left corner, 1,1 its top-right
// one). Equal anchors pin the pivot to a point of the parent and sizeDelta is the size; spread
// anchors stretch with the parent and sizeDelta is added to the anchored span. anchoredPosition
// is the pivot's offset from its anchor point, in canvas units (y up).
//
// The object's local position follows the layout and the layout follows the local position: a
// tween or SetParent that moves the object is read back as a new anchoredPosition, and a change of
// the parent's rectangle moves the object so that its anchoredPosition stays. Under a root
// Canvas, world coordinates are screen pixels, so scale and rotation of the objects show in the
// world corners.

#include "platform/Fields.h"
#include "platform/Object.h"
#include "platform/SceneGraph.h"
#include "platform/ui/Rect.h"

class Canvas;

class RectTransform final : public Component {
    TL_COMPONENT(RectTransform)

    // --- layout (each setter keeps the anchoredPosition)
    Vec2 anchorMin() const { return _anchorMin; }
    Vec2 anchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return _pivot; }
    void SetPivot(Vec2 pivot);
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    Vec2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 size);
    // The corners' offsets from their anchors, the usual way to inset a stretched element.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);

    // --- computed
    // Size in canvas units (the local units of this object).
    Vec2 size() const;
    // The rectangle around the pivot, in local units.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right, in world (screen pixel) coordinates.
    void GetWorldCorners(Vec3 corners[4]);
    // The bounding box of the world corners: where this element shows on the screen.
    Rect screenRect();
    // Whether a screen point falls inside the (possibly scaled or rotated) rectangle.
    bool ContainsScreenPoint(Vec2 screenPoint);
    // The root canvas above this object, or null.
    Canvas* canvas() const;
    RectTransform* parentRect() const;

    // --- layout upkeep (the UI service runs it each frame; queries above run it on demand)
    // Brings the object's local position in line with the layout.
    void Sync();
    // Sync of every ancestor, then of this object.
    void SyncChain();
    // Sync given the parent's rectangle (a zero one when the parent has none), for walks of a
    // whole tree that already know it; returns this element's rectangle.
    Rect SyncIn(const Rect& parentRect);

    void RemapReferences(const ObjectRemap& remap) override;

    // Written straight in: a loaded or copied element has no object to lay out yet. The
    // position is read through its getter, which sees moves made by others.
    TL_FIELDS(RectTransform, t) {
        t.Field("anchorMin", &RectTransform::_anchorMin).Ratio();
        t.Field("anchorMax", &RectTransform::_anchorMax).Ratio();
        t.Field("pivot", &RectTransform::_pivot).Ratio();
        t.Field("anchoredPosition", &RectTransform::anchoredPosition,
                [](RectTransform& r, Vec2 position) { r._anchoredPosition = position; })
            .Position();
        t.Field("sizeDelta", &RectTransform::_sizeDelta).Size();
    }

protected:
    void OnCreated() override;

private:
    friend class Canvas;
    Rect ParentRect() const;
    Rect RectIn(const Rect& parentRect) const;
    // The point of the parent rectangle that anchoredPosition counts from, in parent units.
    Vec2 ReferenceIn(const Rect& parentRect) const;
    Canvas* RootCanvasOnThisObject() const;
    Vec2 MovedReference(const Rect& parentRect) const;
    bool MovedByOthers() const;
    void Absorb(const Rect& parentRect);
    void Write(const Rect& parentRect);

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition;
    Vec2 _sizeDelta{100.0f, 100.0f};
    Ref<Canvas> _drivenBy;  // the canvas on this object, which owns its size and place
    // What this last wrote, to tell its own writes from moves by others.
    Vec2 _writtenLocal;
    Vec2 _writtenReference;
    const SceneObject* _writtenParent = nullptr;  // compared, never followed
    bool _written = false;                        // false until the object is first created
};
