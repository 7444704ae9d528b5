/*
 * Measures one frame's user interface and world labels on the CPU and lists what breaks the layout
 * rules. Check paints the interface into _batch, and OnGraphic turns the vertices each graphic
 * added into a path and a rectangle in _hud. Check then tests those rectangles against the safe
 * area and thins the list out. AddSigns clears and refills the same _batch to measure labels into
 * _signs, so the interface must be measured first. Last, the two lists are compared pair by pair.
 */
#include "platform/render/FrameLayoutCheck.h"

#include <algorithm>
#include <cstdio>

#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "platform/render/UiGeometry.h"

namespace {

// Half a pixel of slack: edges laid out on the safe area's border may round either way.
constexpr float kSlack = 0.5f;

FrameLayoutCheck::Box Grow(FrameLayoutCheck::Box b, float x, float y) {
    return {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
}

FrameLayoutCheck::Box Intersection(FrameLayoutCheck::Box a, FrameLayoutCheck::Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool HasTag(const SceneObject* o, const std::string& tag) {
    for (; o != nullptr; o = o->parent()) {
        if (o->CompareTag(tag))
            return true;
    }
    return false;
}

// The walk starts at the object itself, so a mesh on the label's own object counts as part of the
// sign.
bool Below(const SceneObject* o, const SceneObject& root) {
    for (; o != nullptr; o = o->parent()) {
        if (o == &root)
            return true;
    }
    return false;
}

}  // namespace

FrameLayoutCheck::FrameLayoutCheck(const FontAtlas& font) : _font(font), _batch(16384) {
    _batch.SetSolidUv(font.solidU(), font.solidV());
}

// Static, with the checker passed as `self`, because AddUserInterface takes a plain function
// pointer and a context. [first, end) indexes the batch's vertices.
void FrameLayoutCheck::OnGraphic(const Graphic& graphic, size_t first, size_t end, void* self) {
    auto& check = *static_cast<FrameLayoutCheck*>(self);
    Box box;
    bool any = false;
    for (size_t i = first; i < end; ++i) {
        const SpriteVertex& v = check._batch.vertices()[i];
        box = any ? Grow(box, v.x, v.y) : Box{v.x, v.y, v.x, v.y};
        any = true;
    }
    // A graphic that added no vertices, or only a shape without area, leaves no element.
    if (!any || box.empty())
        return;
    check._hud.push_back({graphic.sceneObject().path(), box});
}

void FrameLayoutCheck::AddSigns(Vec2 size) {
    const Camera* camera = Camera::main();
    if (camera == nullptr)
        return;
    const float aspect = size.y > 0 ? size.x / size.y : 1.0f;
    const Mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    const SceneObject& eye = camera->sceneObject();
    // A world point on the overlay, or false when it lies behind the camera.
    const auto project = [&](Vec3 p, float& x, float& y) {
        // The matrix is stored column by column, so a row is read in steps of four. The depth row
        // is left out: only the position on screen matters here.
        const float* m = viewProjection.m;
        const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // Dividing by a w of zero or less would throw the point to infinity or mirror it onto the
        // screen.
        if (cw <= 1e-6f)
            return false;
        // Maps -1..1 to pixels and turns y downwards: 0.5 in both on a 1000 x 800 screen lands at
        // (750, 200).
        x = (cx / cw * 0.5f + 0.5f) * size.x;
        y = (0.5f - cy / cw * 0.5f) * size.y;
        return true;
    };
    const Box screen{0, 0, size.x, size.y};
    for (const TextLabel3D* label : TextLabel3D::active()) {
        const SceneObject& o = label->sceneObject();
        if (!_signTag.empty() && !HasTag(&o, _signTag))
            continue;
        Box box;
        bool any = false;
        const auto add = [&](Vec3 p) {
            float x = 0, y = 0;
            if (!project(p, x, y))
                return;
            box = any ? Grow(box, x, y) : Box{x, y, x, y};
            any = true;
        };
        _batch.Clear();
        // Built with the camera's own right and up, so the measured quads face the viewer.
        _batch.AddLabel(_font, *label, eye.right(), eye.up());
        for (const SpriteVertex& v : _batch.vertices())
            add({v.x, v.y, v.z});
        // What is drawn as part of the label: a backing board, a frame.
        for (const MeshRenderer* r : MeshRenderer::active()) {
            if (!Below(&r->sceneObject(), o))
                continue;
            const MeshFilter* filter = r->GetComponent<MeshFilter>();
            if (filter == nullptr || !filter->mesh())
                continue;
            const Mat4& m = r->sceneObject().localToWorldMatrix();
            for (Vec3 p : filter->mesh()->positions)
                add(m.MultiplyPoint(p));
        }
        // Only the visible part of a sign is kept; one wholly off screen becomes empty and is
        // dropped.
        box = Intersection(box, screen);
        if (any && !box.empty())
            _signs.push_back({o.path(), box});
    }
}

// The returned list is a member that the next call clears and refills.
const std::vector<FrameLayoutCheck::Fault>& FrameLayoutCheck::Check(Vec2 size) {
    _size = size;
    _hud.clear();
    _signs.clear();
    _faults.clear();
    _batch.Clear();
    AddUserInterface(_batch, _font, size, &FrameLayoutCheck::OnGraphic, this);

    // The safe area counts from the bottom-left corner, y up.
    const Rect safe = Screen::safeArea();
    // Turning y over swaps the edges: a safe area of y 100..750 on a screen 800 high becomes
    // 50..700.
    const Box limit{safe.xMin(), size.y - safe.yMax(), safe.xMax(), size.y - safe.yMin()};
    const Box screen{0, 0, size.x, size.y};
    // Elements kept for the sign test: what is on screen, backdrops left out.
    size_t kept = 0;
    for (size_t i = 0; i < _hud.size(); ++i) {
        const Element& e = _hud[i];
        // A sheet over the whole screen, or the whole safe area, is a panel's backdrop.
        const auto covers = [&](const Box& area) {
            return e.box.x0 <= area.x0 + kSlack && e.box.y0 <= area.y0 + kSlack &&
                   e.box.x1 >= area.x1 - kSlack && e.box.y1 >= area.y1 - kSlack;
        };
        const bool backdrop = covers(screen) || covers(limit);
        if (backdrop || Intersection(e.box, screen).empty())
            continue;
        if (e.box.x0 < limit.x0 - kSlack || e.box.y0 < limit.y0 - kSlack ||
            e.box.x1 > limit.x1 + kSlack || e.box.y1 > limit.y1 + kSlack) {
            _faults.push_back({FaultKind::OutsideSafeArea, e.path, "", e.box, limit});
        }
        // Compacts the list in place. `kept` never passes `i`, so no unread element is
        // overwritten, and the fault above has already copied what it needs from `e`. An element
        // outside the safe area still stays for the sign test.
        _hud[kept++] = e;
    }
    _hud.resize(kept);

    AddSigns(size);
    for (const Element& sign : _signs) {
        for (const Element& e : _hud) {
            const Box overlap = Intersection(sign.box, e.box);
            // An overlap counts from one full pixel both ways, so boxes that merely touch raise no
            // fault.
            if (overlap.x1 - overlap.x0 >= 1.0f && overlap.y1 - overlap.y0 >= 1.0f)
                _faults.push_back({FaultKind::SignOverHud, sign.path, e.path, sign.box, e.box});
        }
    }
    return _faults;
}

std::string FrameLayoutCheck::Describe(const Fault& f) {
    // snprintf cuts a long line to fit the buffer, so very long object paths lose the end of the
    // message.
    char text[512];
    const auto box = [](const Box& b, char* out, size_t n) {
        std::snprintf(out, n, "(%.0f, %.0f)-(%.0f, %.0f)", static_cast<double>(b.x0),
                      static_cast<double>(b.y0), static_cast<double>(b.x1),
                      static_cast<double>(b.y1));
    };
    char a[96], b[96];
    box(f.box, a, sizeof(a));
    box(f.limit, b, sizeof(b));
    if (f.kind == FaultKind::OutsideSafeArea) {
        std::snprintf(text, sizeof(text), "HUD element %s at %s leaves the safe area %s",
                      f.element.c_str(), a, b);
    } else {
        std::snprintf(text, sizeof(text), "sign %s at %s lies over HUD element %s at %s",
                      f.element.c_str(), a, f.other.c_str(), b);
    }
    return text;
}
