#pragma once
// The teams of a race. Blue is the player's; Grey marks rails that belong to nobody. The values
// are stored, so they never change.
#include <cstdint>
#include <string_view>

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

// The member's name ("Blue"); "None" for a value that is no member.
constexpr std::string_view TeamColorName(TeamColor team) {
    for (const auto& [value, name] : EnumNames<TeamColor>::kValues) {
        if (value == team)
            return name;
    }
    return "None";
}

// The team the player plays: its miner takes the joystick, and its cart is the one the HUD,
// the camera, the sounds and the haptics follow. Code that means "the player's team" asks
// IsPlayerTeam; TeamColor::Blue written out means the colour itself.
inline constexpr TeamColor kPlayerTeam = TeamColor::Blue;

constexpr bool IsPlayerTeam(TeamColor team) {
    return team == kPlayerTeam;
}

// The teams the computer drives, characters and cart alike.
constexpr bool IsComputerTeam(TeamColor team) {
    return team == TeamColor::Red || team == TeamColor::Green;
}
