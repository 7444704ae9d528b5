#pragma once
// Draws the floating on-screen joystick: while a finger holds the stick, its base sits where the
// finger landed and its knob under the finger; both are hidden while nothing holds it. The base
// is sized to the stick's reach, so a knob at the rim means a full push.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualJoystick.h"
#include "platform/ui/RectTransform.h"

class JoystickView : public Component {
    TL_COMPONENT(JoystickView)

    // --- designer settings
    Ref<VirtualJoystick> joystick;
    // UI elements under a canvas; the knob is best a child of the base.
    Ref<RectTransform> base;
    Ref<RectTransform> knob;

    TL_FIELDS(JoystickView, t) {
        t.Field("joystick", &JoystickView::joystick).Required();
        t.Field("base", &JoystickView::base).Required();
        t.Field("knob", &JoystickView::knob).Required();
    }
    void CheckContent(FieldContext& context) const;

protected:
    void OnFirstRun() override;
    void OnLateFrameStep() override;

private:
    void Show(bool shown);
    bool _shown = true;
};
