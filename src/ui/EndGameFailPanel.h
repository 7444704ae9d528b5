#pragma once
// Shown after a loss. A loss changes nothing in the level order, so Restart reopens the same
// level. The restart button stays hidden until StartFailPanelAnimations has waited
// delayAfterMultiplier seconds of game time.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "ui/Panel.h"

class EndGameFailPanel : public Panel {
    TL_COMPONENT(EndGameFailPanel)

    // --- designer settings
    float delayAfterMultiplier = 0.5f;
    // Inactive until revealed.
    Ref<SceneObject> restartButton;

    // Defined in the .cpp, which then carries the class's vtable: that keeps the file, and the
    // registration of its messages there, in the game's library.
    ~EndGameFailPanel() override;

    TL_FIELDS(EndGameFailPanel, t) {
        AddPanelFields(t);
        t.Field("delayAfterMultiplier", &EndGameFailPanel::delayAfterMultiplier).Min(0).Duration();
        t.Field("restartButton", &EndGameFailPanel::restartButton).Required();
    }
    void CheckContent(FieldContext& context) const;

    // Bound to the restart button in the scene.
    void RestartButtonPressed();
    // Called by the panel's opening in the scene: reveals the restart button after the delay.
    void StartFailPanelAnimations();

private:
    Routine PanelOpenWithDelays();
};
