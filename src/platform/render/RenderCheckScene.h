#pragma once
// A scene built in code that exercises everything the renderer draws: lit and shadowed meshes in
// the four team colours, hundreds of instanced rails, a transparent ghost track, a scrolling
// texture, a trail, a particle burst and a world text label. `tracklayer play --render-check`
// opens it; the screenshot test looks for its colours.

#include "platform/Engine.h"

SceneEntry RenderCheckScene();
