/*
 * Walks the trees of the enabled root canvases, laying out rectangles on the way, and turns
 * pointer samples into press, release and click calls on components. The same walk serves layout
 * and hit testing. The event system keeps a fixed table of held pointers: a press records the
 * object that took it and the one that would take a click, and the release reads that record to
 * choose its receivers.
 */
#include "platform/ui/EventSystem.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

// `parentRect` is null when the parent object has no RectTransform.
void VisitTree(SceneObject& o, const Rect* parentRect, void (*visit)(Graphic&, const Rect&, void*),
               void* context) {
    if (!o.alive() || !o.activeInHierarchy())
        return;
    // The rectangle is settled before any graphic is visited, because a graphic may come ahead of
    // the RectTransform in the component list.
    RectTransform* rt = nullptr;
    for (const auto& c : o.components()) {
        if (c->alive() && (rt = dynamic_cast<RectTransform*>(c.get())) != nullptr)
            break;
    }
    Rect own;
    if (rt != nullptr)
        own = rt->SyncIn(parentRect != nullptr ? *parentRect : Rect());
    for (const auto& c : o.components()) {
        if (!c->alive() || !c->enabled())
            continue;
        if (Graphic* g = dynamic_cast<Graphic*>(c.get()))
            visit(*g, own, context);
    }
    for (SceneObject* child : o.children()) {
        // Children come after the object's own graphics, so they draw over it. An object without a
        // RectTransform passes null, and its children are laid out against a default Rect, not a
        // more distant ancestor's.
        VisitTree(*child, rt != nullptr ? &own : nullptr, visit, context);
    }
}

// Whether a screen point falls in `rect` of an object lying in the canvas plane: only the 2D
// part of its matrix matters, which is much cheaper to invert than the whole.
bool ContainsInPlane(const SceneObject& o, const Rect& rect, Vec2 point) {
    const float* m = o.localToWorldMatrix().m;
    const float det = m[0] * m[5] - m[4] * m[1];
    if (std::fabs(det) < 1e-12f)
        return false;  // scaled to nothing
    const float dx = point.x - m[12];
    const float dy = point.y - m[13];
    // Inverts the 2x2 part directly. With a scale of 2 and the origin at (100, 50), the point
    // (110, 60) gives det 4 and local (5, 5).
    const Vec2 local{(m[5] * dx - m[4] * dy) / det, (m[0] * dy - m[1] * dx) / det};
    return rect.Contains(local);
}

// Stable insertion sort by sortingOrder: in place, no allocation, and canvases are few.
void SortCanvases(std::vector<Canvas*>& canvases) {
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        size_t j = i;
        // Strictly greater, so canvases with equal orders do not pass each other.
        while (j > 0 && canvases[j - 1]->sortingOrder > c->sortingOrder) {
            canvases[j] = canvases[j - 1];
            --j;
        }
        canvases[j] = c;
    }
}

// Calls every active handler of type H on the first object, from `start` up, that has one.
template <class H, class Call>
SceneObject* ExecuteHierarchy(SceneObject* start, Call call) {
    for (SceneObject* o = start; o != nullptr; o = o->parent()) {
        constexpr int kMax = 16;
        // The handlers are gathered before the first call, since a call may change the component
        // list; one destroyed meanwhile reads as null and is skipped. Handlers beyond the
        // sixteenth on an object are not called.
        Ref<Component> found[kMax];
        int n = 0;
        for (const auto& c : o->components()) {
            if (n < kMax && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()) != nullptr) {
                found[n++] = c.get();
            }
        }
        if (n == 0)
            continue;
        for (int i = 0; i < n; ++i) {
            if (Component* c = found[i].get())
                call(*dynamic_cast<H*>(c));
        }
        return o;
    }
    return nullptr;
}

// Finds the receiver without calling it. It uses the same active test as ExecuteHierarchy, so both
// settle on the same object.
template <class H>
SceneObject* FindHandler(SceneObject* start) {
    for (SceneObject* o = start; o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()) != nullptr)
                return o;
        }
    }
    return nullptr;
}

}  // namespace

void UI::ForEachGraphic(void (*visit)(Graphic&, const Rect&, void*), void* context) {
    // Sorting the registry itself keeps this free of allocation.
    auto& canvases = const_cast<std::vector<Canvas*>&>(Canvas::enabledCanvases());
    // The list stays sorted between calls, so a pass over unchanged canvases only compares
    // neighbours and moves nothing.
    SortCanvases(canvases);
    for (size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        // A nested canvas belongs to its ancestor's tree; starting from it as well could visit its
        // graphics twice.
        if (c->isRootCanvas())
            VisitTree(c->sceneObject(), nullptr, visit, context);
    }
}

void UI::UpdateLayout() {
    // The visitor is empty because the layout happens in the walk itself.
    ForEachGraphic([](Graphic&, const Rect&) {});
}

Graphic* UI::Raycast(Vec2 screenPosition) {
    struct Search {
        Vec2 point;
        Graphic* top = nullptr;
    } search{screenPosition};
    ForEachGraphic([&search](Graphic& g, const Rect& rect) {
        if (g.raycastTarget && ContainsInPlane(g.sceneObject(), rect, search.point)) {
            // Graphics arrive in drawing order, so each later hit replaces the earlier one and the
            // last is on top.
            search.top = &g;
        }
    });
    return search.top;
}

bool UI::IsPointerOverUIElement(Vec2 screenPosition) {
    return Raycast(screenPosition) != nullptr;
}

// --- event system

UIEventSystem* UIEventSystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetService<UIEventSystem>() : nullptr;
}

// Only held pointers match by id. A newly created slot is reset but not yet marked down, so it
// still counts as free until the caller sets that flag.
UIEventSystem::Pointer* UIEventSystem::Slot(int pointerId, bool create) {
    for (Pointer& p : _pointers) {
        if (p.down && p.id == pointerId)
            return &p;
    }
    if (!create)
        return nullptr;
    for (Pointer& p : _pointers) {
        if (!p.down) {
            p = Pointer{};
            p.id = pointerId;
            return &p;
        }
    }
    return nullptr;
}

void UIEventSystem::PointerDown(int pointerId, Vec2 position) {
    // A press for an id that is still held ends the old press first, so its object gets the
    // release before the new press begins.
    if (Slot(pointerId, false) != nullptr)
        PointerUp(pointerId, position);
    Pointer* p = Slot(pointerId, true);
    if (p == nullptr)
        return;  // more fingers than a phone reports
    p->down = true;
    p->position = position;
    p->pressPosition = position;
    Graphic* hit = UI::Raycast(position);
    // Set before the handlers run, so a handler asking about this pointer already gets the answer,
    // while pressedObject() stays null until they return.
    p->overUI = hit != nullptr;
    if (hit == nullptr)
        return;

    PointerEventData event{pointerId, position, position, &hit->sceneObject()};
    SceneObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
        event.hit, [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
    // A handler may have destroyed the hit object.
    SceneObject* start = IsAlive(event.hit) ? event.hit : nullptr;
    SceneObject* click = FindHandler<IPointerClickHandler>(start);
    p->click = click;
    // With no press handler on the way up, the click receiver counts as the pressed object and
    // gets the release.
    p->press = pressed != nullptr ? pressed : click;
}

void UIEventSystem::PointerMove(int pointerId, Vec2 position) {
    if (Pointer* p = Slot(pointerId, false))
        p->position = position;
}

void UIEventSystem::PointerUp(int pointerId, Vec2 position) {
    Pointer* p = Slot(pointerId, false);
    if (p == nullptr)
        return;
    // The record is copied and the slot freed before any handler runs, so handlers already see
    // this pointer as released.
    const Ref<SceneObject> press = p->press;
    const Ref<SceneObject> click = p->click;
    const Vec2 pressPosition = p->pressPosition;
    *p = Pointer{};

    Graphic* hit = UI::Raycast(position);
    PointerEventData event{pointerId, position, pressPosition,
                           hit != nullptr ? &hit->sceneObject() : nullptr};
    if (SceneObject* o = press.get()) {
        // Only the pressed object's own handlers: the release belongs to the press.
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled())
                continue;
            if (auto* h = dynamic_cast<IPointerUpHandler*>(c.get()))
                h->OnPointerUp(event);
        }
    }
    SceneObject* clickTarget = click.get();
    // The raycast was made before the release handlers, and one of them may have destroyed the
    // object it found.
    if (clickTarget == nullptr || event.hit == nullptr || !IsAlive(event.hit))
        return;
    // Compares receivers, not graphics: pressing a button's label and releasing on its background
    // still clicks, while sliding onto another button does not.
    if (FindHandler<IPointerClickHandler>(event.hit) != clickTarget)
        return;
    ExecuteHierarchy<IPointerClickHandler>(
        clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
}

bool UIEventSystem::IsPointerOverUIElement(int pointerId) const {
    for (const Pointer& p : _pointers) {
        if (p.down && p.id == pointerId)
            return p.overUI;
    }
    return false;
}

SceneObject* UIEventSystem::pressedObject(int pointerId) const {
    for (const Pointer& p : _pointers) {
        if (p.down && p.id == pointerId)
            return p.press.get();
    }
    return nullptr;
}

void UIEventSystem::InputPoll() {
    // Layout runs even when no pointer source is set.
    UI::UpdateLayout();
    if (!_source)
        return;
    // The clamp keeps the loops below inside the sample array whatever count the source returns.
    const int n = std::clamp(_source(_samples.data(), kMaxPointers), 0, kMaxPointers);
    // Releases first, so a finger lifted and another put down in one frame both count.
    for (Pointer& p : _pointers) {
        if (!p.down)
            continue;
        // A held pointer with no sample this frame counts as released at its last known position.
        bool held = false;
        Vec2 at = p.position;
        for (int i = 0; i < n; ++i) {
            if (_samples[static_cast<size_t>(i)].pointerId == p.id) {
                held = _samples[static_cast<size_t>(i)].pressed;
                at = _samples[static_cast<size_t>(i)].position;
            }
        }
        if (!held)
            PointerUp(p.id, at);
    }
    // With all ten slots held, a new finger finds room only because the releases above have
    // already freed one.
    for (int i = 0; i < n; ++i) {
        const PointerSample& s = _samples[static_cast<size_t>(i)];
        if (!s.pressed)
            continue;
        if (Slot(s.pointerId, false) != nullptr) {
            PointerMove(s.pointerId, s.position);
        } else {
            PointerDown(s.pointerId, s.position);
        }
    }
}

// Forgets held pointers without release or click calls. A finger still down is taken as a new
// press at the next poll.
void UIEventSystem::SceneLoaded(int) {
    _pointers.fill(Pointer{});
}

UIEventSystem& InstallUI(Engine& engine) {
    return engine.AddService<UIEventSystem>();
}
