#pragma once
// Shown after a Blue win. The win has already chosen and saved the next level, so Next opens the
// level manager's current level, which is that next one.

#include "ui/Panel.h"

class EndGameSuccessPanel : public Panel {
    TL_COMPONENT(EndGameSuccessPanel)
    // Defined in the .cpp, which then carries the class's vtable: that keeps the file, and the
    // registration of its messages there, in the game's library.
    ~EndGameSuccessPanel() override;

    TL_FIELDS(EndGameSuccessPanel, t) { AddPanelFields(t); }

    // Bound to the Next button in the scene.
    void NextButtonPressed();
};
