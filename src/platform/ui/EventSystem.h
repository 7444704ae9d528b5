#pragma once
// Pointers on the user interface. A raycast finds the topmost raycast-target graphic under a
// screen point: canvases by sortingOrder, then later siblings and children over earlier ones, in
// the order they are drawn. A pointer press goes to that graphic's object or, if no component
// there handles presses, to its nearest ancestor that has one; so does the release, and a click
// when the pointer is released over the element it was pressed on.
//
// UIEventSystem is the engine service that tracks pointers. In the input-poll phase it lays out
// the canvases and, when a pointer source is set, reads the pointers from it; install it after
// the input service so it sees this frame's input. Tests can call PointerDown/PointerUp directly.

#include <array>
#include <functional>

#include "platform/Engine.h"
#include "platform/SceneGraph.h"
#include "platform/ui/Rect.h"

class Graphic;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    Vec2 pressPosition;
    // The object whose graphic the pointer is over (the raycast hit), or null.
    SceneObject* hit = nullptr;
};

// Implemented by components (alongside Component) that react to pointers on their element.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

namespace UI {
// Visits every enabled graphic of the active canvas trees in drawing order, laying them out on
// the way. `rect` is the graphic's rectangle in its object's local units (a zero one if it has
// no RectTransform); its object's localToWorldMatrix maps it to screen pixels. Allocates nothing.
void ForEachGraphic(void (*visit)(Graphic&, const Rect& rect, void*), void* context);
template <class F>
void ForEachGraphic(F&& visit) {
    ForEachGraphic([](Graphic& g, const Rect& r, void* f) { (*static_cast<F*>(f))(g, r); }, &visit);
}
// Brings every canvas tree's layout up to date (for renderers that read transforms directly).
void UpdateLayout();
// The topmost raycast target under a screen point, or null.
Graphic* Raycast(Vec2 screenPosition);
// Whether a screen point is over a raycast target, i.e. a press there belongs to the UI.
bool IsPointerOverUIElement(Vec2 screenPosition);
}  // namespace UI

// One pointer as the input side sees it this frame.
struct PointerSample {
    int pointerId = 0;
    Vec2 position;
    bool pressed = false;
};

class UIEventSystem final : public EngineService {
public:
    static constexpr int kMaxPointers = 10;
    // Writes up to `capacity` pointers into `out`, returns how many.
    using PointerSource = std::function<int(PointerSample* out, int capacity)>;

    // The service of the running engine, or null.
    static UIEventSystem* Find();

    // --- feeding pointers
    void SetPointerSource(PointerSource source) { _source = std::move(source); }
    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);

    // --- state
    // Whether that pointer is held and was pressed over a UI element.
    bool IsPointerOverUIElement(int pointerId) const;
    // The object that took that pointer's press, or null.
    SceneObject* pressedObject(int pointerId) const;

    // --- engine phases
    void InputPoll() override;
    void SceneLoaded(int buildIndex) override;

private:
    struct Pointer {
        int id = 0;
        bool down = false;
        bool overUI = false;
        Vec2 position;
        Vec2 pressPosition;
        Ref<SceneObject> press;  // took the press (down handler, or else click handler)
        Ref<SceneObject> click;  // would take a click
    };
    Pointer* Slot(int pointerId, bool create);

    std::array<Pointer, kMaxPointers> _pointers{};
    std::array<PointerSample, kMaxPointers> _samples{};
    PointerSource _source;
};

// Adds the UI event service and returns it.
UIEventSystem& InstallUI(Engine& engine);
