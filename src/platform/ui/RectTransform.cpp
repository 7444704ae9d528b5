/*
 * Turns anchors, pivot, size and anchored position into the object's local position, and moves of
 * the object back into an anchored position. SyncIn is the core: Absorb reads in a move made by
 * others, Write places the object, and RectIn gives the rectangle that children are laid out in.
 * Write records the position, reference point and parent it used, and later calls compare against
 * that record, so the setters absorb before they change a layout value.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

void RectTransform::OnCreated() {
    // The designer's anchoredPosition wins over whatever local position the object had.
    _written = false;
    Sync();
}

void RectTransform::RemapReferences(const ObjectRemap& remap) {
    remap.Apply(_drivenBy);
}

Canvas* RectTransform::RootCanvasOnThisObject() const {
    Canvas* c = _drivenBy.get();
    return c != nullptr && c->isRootCanvas() ? c : nullptr;
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (SceneObject* o = &sceneObject(); o != nullptr; o = o->parent()) {
        // Overwritten on the way up, so with nested canvases the topmost one wins.
        if (Canvas* c = o->GetComponent<Canvas>())
            found = c;
    }
    return found;
}

RectTransform* RectTransform::parentRect() const {
    SceneObject* p = sceneObject().parent();
    return p != nullptr ? p->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
    const RectTransform* parent = parentRect();
    return parent != nullptr ? parent->rect() : Rect();
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    Vec2 s;
    if (Canvas* c = RootCanvasOnThisObject()) {
        s = c->size();
    } else {
        // With a parent 400 wide, anchors 0.25 and 0.75 and a sizeDelta of 20, the width is 400 *
        // 0.5 + 20 = 220; a pivot of 0.5 then puts the left edge at -110.
        s = {parentRect.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
             parentRect.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
    }
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::size() const {
    return rect().size();
}
Rect RectTransform::rect() const {
    return RectIn(ParentRect());
}

Vec2 RectTransform::ReferenceIn(const Rect& pr) const {
    // The pivot picks the point between the anchors: anchors 0.2 and 0.6 with pivot 0.5 give 0.4,
    // which in a parent from -200 to 200 is -40.
    const Vec2 at{_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x,
                  _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y};
    return {pr.x + pr.width * at.x, pr.y + pr.height * at.y};
}

// The reference a move by someone else counts from: the layout as it was when this last wrote,
// unless the object has since moved to another parent.
Vec2 RectTransform::MovedReference(const Rect& parentRect) const {
    // Counting from the old reference keeps a parent's resize out of the move. Say the reference
    // was 50 and a tween moved the object to 70; if the parent's growth has since put the
    // reference at 80, the new anchored position is 20, not -10.
    return sceneObject().parent() == _writtenParent ? _writtenReference : ReferenceIn(parentRect);
}

bool RectTransform::MovedByOthers() const {
    if (!_written)
        return false;
    const Vec3 local = sceneObject().localPosition();
    // Only x and y are compared, so a change of depth is not a move.
    return local.x != _writtenLocal.x || local.y != _writtenLocal.y ||
           sceneObject().parent() != _writtenParent;
}

// Reads a move made by someone else (a tween, SetParent) back into anchoredPosition.
void RectTransform::Absorb(const Rect& parentRect) {
    if (!MovedByOthers())
        return;
    const Vec3 local = sceneObject().localPosition();
    const Vec2 ref = MovedReference(parentRect);
    _anchoredPosition = {local.x - ref.x, local.y - ref.y};
}

void RectTransform::Write(const Rect& parentRect) {
    if (Canvas* c = RootCanvasOnThisObject()) {
        // A root canvas places itself, so nothing is written or recorded here.
        c->ApplyToTransform();
        return;
    }
    const Vec2 ref = ReferenceIn(parentRect);
    const Vec2 want = ref + _anchoredPosition;
    const Vec3 local = sceneObject().localPosition();
    if (!_written || local.x != want.x || local.y != want.y) {
        sceneObject().SetLocalPosition({want.x, want.y, local.z});
    }
    // Recorded even when the position already matched, since the reference or the parent may have
    // changed; a stale parent would keep looking like a move.
    _writtenLocal = want;
    _writtenReference = ref;
    _writtenParent = sceneObject().parent();
    _written = true;
}

Rect RectTransform::SyncIn(const Rect& parentRect) {
    // Must come before Write, which would otherwise overwrite the move with the old layout.
    Absorb(parentRect);
    Write(parentRect);
    return RectIn(parentRect);
}

void RectTransform::Sync() {
    SyncIn(ParentRect());
}

void RectTransform::SyncChain() {
    // Ancestors first, since each one's position counts from its parent's rectangle. UI trees are
    // shallow; deeper chains than this still sync, just without their far ancestors.
    constexpr int kMaxDepth = 32;
    RectTransform* chain[kMaxDepth];
    int n = 0;
    for (RectTransform* r = this; r != nullptr && n < kMaxDepth; r = r->parentRect())
        chain[n++] = r;
    // If the depth limit cut the chain, this rectangle comes from an ancestor that was not synced.
    Rect parent = chain[n - 1]->ParentRect();
    for (int i = n - 1; i >= 0; --i)
        parent = chain[i]->SyncIn(parent);
}

Vec2 RectTransform::anchoredPosition() const {
    if (!MovedByOthers())
        return _anchoredPosition;
    const Vec3 local = sceneObject().localPosition();
    // The same sum as in Absorb, but nothing is stored, so reading leaves the pending move for the
    // next sync.
    const Vec2 ref = MovedReference(ParentRect());
    return {local.x - ref.x, local.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    const Rect parent = ParentRect();
    Absorb(parent);
    _anchoredPosition = position;
    // Before creation the value is only stored; OnCreated does the first write.
    if (_written)
        Write(parent);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
    SetAnchors(anchor, _anchorMax);
}
void RectTransform::SetAnchorMax(Vec2 anchor) {
    SetAnchors(_anchorMin, anchor);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    const Rect parent = ParentRect();
    // Has to run while the old anchors are in place, since a reparented object's reference is
    // worked out from them.
    Absorb(parent);
    _anchorMin = min;
    _anchorMax = max;
    if (_written)
        Write(parent);
}

void RectTransform::SetPivot(Vec2 pivot) {
    const Rect parent = ParentRect();
    Absorb(parent);
    _pivot = pivot;
    if (_written)
        Write(parent);
}

void RectTransform::SetSizeDelta(Vec2 size) {
    const Rect parent = ParentRect();
    Absorb(parent);
    _sizeDelta = size;
    if (_written)
        Write(parent);
}

Vec2 RectTransform::offsetMin() const {
    const Vec2 p = anchoredPosition();
    // With size 100, pivot 0.5 and position 10, the minimum offset is -40 and the maximum 60.
    return {p.x - _sizeDelta.x * _pivot.x, p.y - _sizeDelta.y * _pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 p = anchoredPosition();
    return {p.x + _sizeDelta.x * (1.0f - _pivot.x), p.y + _sizeDelta.y * (1.0f - _pivot.y)};
}

void RectTransform::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    const Rect parent = ParentRect();
    Absorb(parent);
    // The inverse of the two getters: offsets -40 and 60 give size 100, and with pivot 0.5
    // position 10. The size comes first because the position is derived from it.
    _sizeDelta = offsetMax - offsetMin;
    _anchoredPosition = {offsetMin.x + _sizeDelta.x * _pivot.x,
                         offsetMin.y + _sizeDelta.y * _pivot.y};
    if (_written)
        Write(parent);
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) {
    // An ancestor not yet synced would put the corners in the wrong place.
    SyncChain();
    const Rect r = rect();
    const SceneObject& o = sceneObject();
    corners[0] = o.TransformPoint({r.xMin(), r.yMin(), 0});
    corners[1] = o.TransformPoint({r.xMin(), r.yMax(), 0});
    corners[2] = o.TransformPoint({r.xMax(), r.yMax(), 0});
    corners[3] = o.TransformPoint({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::screenRect() {
    Vec3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        // Under rotation any corner can be the extreme one, so all four are compared.
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) {
    SyncChain();
    // Testing in local space follows a rotated element exactly, where screenRect would also take
    // in the empty corners of its bounding box.
    const Vec3 local = sceneObject().InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    return rect().Contains({local.x, local.y});
}
