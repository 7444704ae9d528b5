/*
 * Keeps the list of enabled canvases and fits a canvas to the screen. Enabling puts a canvas at
 * the end of the list; disabling or destroying it takes it out. The scale worked out from the
 * settings feeds both the size in canvas units and the transform written to the object.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases = [] {
        std::vector<Canvas*> v;
        v.reserve(32);
        return v;
    }();
    return canvases;
}

void Unregister(Canvas* c) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
}
}  // namespace

Canvas::~Canvas() {
    Unregister(this);
}

const std::vector<Canvas*>& Canvas::enabledCanvases() {
    return Registry();
}

void Canvas::OnCreated() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (rt == nullptr)
        rt = &sceneObject().AddComponent<RectTransform>();
    rt->_drivenBy = this;
    rt->Sync();
}

void Canvas::OnEnabled() {
    // Removing first keeps a single entry even if the canvas is already listed.
    Unregister(this);
    Registry().push_back(this);
}

void Canvas::OnDisabled() {
    Unregister(this);
}

float Canvas::scale() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
        // A factor of zero or less counts as 1, which keeps the divisions in size() off zero.
        return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    }
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
    // Blending the two ratios in log space keeps a 2x wider screen and a 2x taller one symmetric.
    const float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    const float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For a 1080x1920 reference on a 2160x1920 screen, w is 1 and h is 0: match 0 gives 2, match 1
    // gives 1 and match 0.5 about 1.41.
    return std::exp2(w + (h - w) * match);
}

Vec2 Canvas::size() const {
    const float s = scale();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    for (SceneObject* o = sceneObject().parent(); o != nullptr; o = o->parent()) {
        if (o->GetComponent<Canvas>() != nullptr)
            return false;
    }
    return true;
}

void Canvas::ApplyToTransform() {
    SceneObject& o = sceneObject();
    const float s = scale();
    const Vec3 centre{static_cast<float>(Screen::width()) * 0.5f,
                      static_cast<float>(Screen::height()) * 0.5f, 0.0f};
    // Each value is written only when it differs, so a canvas already in place is left untouched.
    if (o.position() != centre)
        o.SetPosition(centre);
    if (o.localScale() != Vec3(s, s, 1.0f))
        o.SetLocalScale({s, s, 1.0f});
    if (!(o.localRotation() == Quat::identity()))
        o.SetLocalRotation(Quat::identity());
}
