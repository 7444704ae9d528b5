/*
 * Mirrors the joystick's state onto two UI elements in the late step of each frame, visibility
 * first, then size and positions. Only the base is switched on and off, so the knob is hidden with
 * it only when it is its child.
 */
#include "input/JoystickView.h"

#include "game/RequiredReferences.h"
#include "platform/ui/Canvas.h"

void JoystickView::CheckContent(FieldContext& context) const {
    RequiredReferences::Check(context,
                              {{"joystick", static_cast<bool>(joystick)},
                               {"base", static_cast<bool>(base)},
                               {"knob", static_cast<bool>(knob)}},
                              "the joystick is drawn with it");
}

void JoystickView::OnFirstRun() {
    // _shown starts true, so this call passes the no-change test and really hides the base.
    Show(false);
}

void JoystickView::Show(bool shown) {
    if (shown == _shown || !base)
        return;
    _shown = shown;
    base->sceneObject().SetActive(shown);
}

void JoystickView::OnLateFrameStep() {
    if (!joystick || !base || !knob)
        return;
    // A joystick disabled while pressed counts as released.
    const bool held = joystick->isActiveAndEnabled() && joystick->isPressed();
    Show(held);
    if (!held)
        return;
    const Canvas* canvas = base->canvas();
    const float scale = canvas != nullptr ? canvas->scale() : 1.0f;
    // Screen pixels become canvas units: radius 100 at scale 2 gives a size of 100, drawn 200
    // pixels wide.
    const float diameter = 2.0f * joystick->radius / scale;
    base->SetSizeDelta({diameter, diameter});
    // Under a root canvas world coordinates are screen pixels.
    const Vec2 origin = joystick->origin();
    const Vec2 handle = joystick->handlePosition();
    base->sceneObject().SetPosition({origin.x, origin.y, 0.0f});
    knob->sceneObject().SetPosition({handle.x, handle.y, 0.0f});
}
