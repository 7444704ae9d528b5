#pragma once
// The keys of the object pools. The values are stored in scene data, so they never change.

#include <cstdint>
#include <string_view>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Pools : public Component {
    TL_COMPONENT(Pools)
public:
    enum class Types : int32_t {
        Example = 5,
        GatherParticleBlue = 10,
        GatherParticleGreen = 15,
        GatherParticleRed = 20,
        FloatingText = 25,
        RailBlue = 50,
        RailRed = 55,
        RailGreen = 60,
    };

    // The member's name ("RailBlue"); empty for a value that is not a member.
    static std::string_view GetTypeStr(Types type);
};

TL_ENUM_NAMES(Pools::Types, {Pools::Types::Example, "Example"},
              {Pools::Types::GatherParticleBlue, "GatherParticleBlue"},
              {Pools::Types::GatherParticleGreen, "GatherParticleGreen"},
              {Pools::Types::GatherParticleRed, "GatherParticleRed"},
              {Pools::Types::FloatingText, "FloatingText"},
              {Pools::Types::RailBlue, "RailBlue"}, {Pools::Types::RailRed, "RailRed"},
              {Pools::Types::RailGreen, "RailGreen"});
