#pragma once
// Starts the game in the first scene: when first run, asks the level manager to compare the saved
// progress with the level order and to open the level to play.
//
// Development start (`--level N` of the game's commands): when startScene is set, that scene
// opens instead. A level of the order opens as the level manager's development start level
// (the saved progress then continues from it); any other scene (a demo, a gallery) loads as a
// scene outside the order: winning it records nothing, and the saved progress stays as it is. Either way the start-up objects kept across loads (the
// level manager, the tuning data) run under it, as in a normal start.

#include <optional>

#include "platform/SceneGraph.h"

class FirstScene : public Component {
    TL_COMPONENT(FirstScene)

    static inline std::optional<int> startScene;

protected:
    void OnFirstRun() override;
};
