#pragma once
// Marker for what a level needs to reset itself (see Level::ResetLevel); each level kind defines
// its own.

class ILevelResetProperties {
public:
    virtual ~ILevelResetProperties() = default;
};
