#pragma once
// Starts the game in the first scene: when first run, asks the level manager to compare the saved
// progress with the level order and to open the level to play.

#include "platform/SceneGraph.h"

class FirstScene : public Component {
    TL_COMPONENT(FirstScene)

protected:
    void OnFirstRun() override;
};
