#pragma once
// Covers the level when it loads until the player taps: the tap asks the game state controller
// for Play (already the state, so nothing is raised) and takes the panel away.
//
// While the panel covers the level the game clock stands still (time scale 0), so nothing races
// before the player has seen the level: a computer team would otherwise get a head start of as
// long as the player takes to tap. The tap puts back the time scale the level had. Real-time
// things (the panel's own animation, haptics) run on.

#include "platform/Fields.h"
#include "ui/Panel.h"

class TapToStartPanel : public Panel {
    TL_COMPONENT(TapToStartPanel)

    // --- designer settings
    // Stop the game clock while the panel covers the level.
    bool pauseGameUntilTapped = true;

    TL_FIELDS(TapToStartPanel, t) {
        AddPanelFields(t);
        t.Field("pauseGameUntilTapped", &TapToStartPanel::pauseGameUntilTapped);
    }

    // Bound to the tap in the scene.
    void StartGameAndDisableThisPanel();
    bool isHoldingTheGame() const { return _holding; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Release();
    bool _holding = false;
    float _heldTimeScale = 1.0f;
};
