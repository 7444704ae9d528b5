#pragma once
// Developer keys of a playground: they raise the game events that the movers listen to, which the
// race itself never raises, so a person can try the movers' switches by hand (and a script can).
// A key set to None is off.

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/SceneGraph.h"

class MoverTestKeys : public Component {
    TL_COMPONENT(MoverTestKeys)

    // --- designer settings
    // StartGame: forward movers start.
    KeyCode startGameKey = KeyCode::G;
    // PauseGame: forward movers stop.
    KeyCode pauseGameKey = KeyCode::P;
    // StopUserInput, then StartUserInput on the next press: the sideways steerers freeze and
    // come back.
    KeyCode toggleUserInputKey = KeyCode::I;
    // SlowTheGameDown with slowDownSeconds.
    KeyCode slowDownKey = KeyCode::L;
    float slowDownSeconds = 2.0f;

    // --- state
    // Whether the last user-input event raised was StartUserInput (the game starts with input).
    bool userInputOn() const { return _userInputOn; }

    TL_FIELDS(MoverTestKeys, t) {
        t.Field("startGameKey", &MoverTestKeys::startGameKey);
        t.Field("pauseGameKey", &MoverTestKeys::pauseGameKey);
        t.Field("toggleUserInputKey", &MoverTestKeys::toggleUserInputKey);
        t.Field("slowDownKey", &MoverTestKeys::slowDownKey);
        t.Field("slowDownSeconds", &MoverTestKeys::slowDownSeconds).Above(0).Duration();
    }

protected:
    void OnFrameStep() override;

private:
    bool _userInputOn = true;
};
