#pragma once
// The teams of a race. Blue is the player's; Grey marks rails that belong to nobody. The values
// are stored, so they never change.
#include <cstdint>

#include "platform/Fields.h"

enum class TeamColor : int32_t {
    None = 0,
    Blue = 5,
    Red = 10,
    Green = 15,
    Grey = 20,
};

TL_ENUM_NAMES(TeamColor, {TeamColor::None, "None"}, {TeamColor::Blue, "Blue"},
              {TeamColor::Red, "Red"}, {TeamColor::Green, "Green"}, {TeamColor::Grey, "Grey"});
