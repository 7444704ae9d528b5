#pragma once
// The scenes of the game, in build order.
#include <vector>

#include "platform/Engine.h"

std::vector<SceneEntry> MakeBuildList();
