#pragma once
// The game's tuning numbers, set once in the first scene: cart speeds and joystick thresholds,
// jump durations, the computer crews' factors, the scatter of dropped rails and the length of a
// fall. A singleton that survives scene loads; readers look a value up through Tuning() at the
// moment they use it (carts copy their speeds once, when they start).
//
// The first instance created stays the instance for the whole run; one placed in a later scene
// destroys its whole object, so the values always come from the first scene.

#include <cstdint>

#include "platform/Fields.h"
#include "platform/Physics.h"
#include "platform/SceneGraph.h"

TL_ENUM_NAMES(ForceMode, {ForceMode::Force, "Force"}, {ForceMode::Acceleration, "Acceleration"},
              {ForceMode::Impulse, "Impulse"}, {ForceMode::VelocityChange, "VelocityChange"});

// The tuning numbers and their read-only properties. The initialisers below are the one table
// of defaults: what a run reads when no scene has set a value (the shipped start scene sets
// every one; a unit test or a tool may set none).
class GameTuning {
public:
    // --- carts
    float MaxCartSpeed() const { return _maxCartSpeed; }
    float CartDecelerationSpeed() const { return _cartDecelerationSpeed; }
    float CartAccelerationSpeed() const { return _cartAccelerationSpeed; }
    // Kept with the others; nothing reads it.
    float CartExitJoystickPercentage() const { return _cartExitJoystickPercentage; }
    float CartPushJoystickPercentage() const { return _cartPushJoystickPercentage; }
    float CartAutoMoveBackSpeedMultiplier() const { return _cartAutoMoveBackSpeedMultiplier; }
    float CartMovementSpeedMultiplier() const { return _cartMovementSpeedMultiplier; }

    // --- crews
    // The jump into and out of the cart, and every wait that matches it (a rider counts as aboard,
    // walking input returns, a computer crew gathers again); x 1.1 before the next phase starts.
    float EnterCartDuration() const { return _enterCartDuration; }
    // Rails in a cart's pile (not on a miner) at which the team's computer miner goes to push.
    int32_t MinerRailsNeededToStartMovingCart() const { return _minerRailsNeededToStartMovingCart; }
    // A computer foot boy's speed factor when it runs to the cart to get in (not in the tutorial).
    float AIFollowToCartSpeedMultiplier() const { return _aIFollowToCartSpeedMultiplier; }
    float AICatchUpSpeedMultiplier() const { return _aICatchUpSpeedMultiplier; }
    float CharacterFallDuration() const { return _characterFallDuration; }

    // --- rails
    // Kept with the others; nothing reads it.
    float RailSpawnInterval() const { return _railSpawnInterval; }
    float ScatterRadius() const { return _scatterRadius; }
    float ScatterTorque() const { return _scatterTorque; }
    ForceMode ScatterForceMode() const { return _scatterForceMode; }

protected:
    float _maxCartSpeed = 0;
    float _cartDecelerationSpeed = 0;
    float _cartAccelerationSpeed = 0;
    float _cartExitJoystickPercentage = 0;
    float _cartPushJoystickPercentage = 0;
    float _enterCartDuration = 0;
    int32_t _minerRailsNeededToStartMovingCart = 1;
    float _cartAutoMoveBackSpeedMultiplier = 0;
    float _cartMovementSpeedMultiplier = 0;
    float _aIFollowToCartSpeedMultiplier = 0;
    float _aICatchUpSpeedMultiplier = 0;
    float _railSpawnInterval = 0;
    float _scatterRadius = 0;
    float _scatterTorque = 0;
    ForceMode _scatterForceMode = ForceMode::Force;
    float _characterFallDuration = 2;
};

class GameDataManager : public Component, public GameTuning {
    TL_COMPONENT(GameDataManager)
    TL_FIELDS(GameDataManager, t) {
        t.Field("maxCartSpeed", &GameDataManager::_maxCartSpeed).Above(0).Speed().Required();
        t.Field("cartDecelerationSpeed", &GameDataManager::_cartDecelerationSpeed).Min(0).Speed();
        t.Field("cartAccelerationSpeed", &GameDataManager::_cartAccelerationSpeed).Min(0).Speed();
        t.Field("cartExitJoystickPercentage", &GameDataManager::_cartExitJoystickPercentage)
            .Range(0, 1);
        t.Field("cartPushJoystickPercentage", &GameDataManager::_cartPushJoystickPercentage)
            .Range(0, 1);
        t.Field("enterCartDuration", &GameDataManager::_enterCartDuration).Min(0).Duration();
        t.Field("minerRailsNeededToStartMovingCart",
                &GameDataManager::_minerRailsNeededToStartMovingCart)
            .Min(1);
        t.Field("cartAutoMoveBackSpeedMultiplier",
                &GameDataManager::_cartAutoMoveBackSpeedMultiplier)
            .Min(0)
            .Ratio();
        t.Field("cartMovementSpeedMultiplier", &GameDataManager::_cartMovementSpeedMultiplier)
            .Min(0)
            .Ratio();
        t.Field("aIFollowToCartSpeedMultiplier", &GameDataManager::_aIFollowToCartSpeedMultiplier)
            .Min(0)
            .Ratio();
        t.Field("aICatchUpSpeedMultiplier", &GameDataManager::_aICatchUpSpeedMultiplier)
            .Min(0)
            .Ratio();
        t.Field("railSpawnInterval", &GameDataManager::_railSpawnInterval).Min(0).Duration();
        t.Field("scatterRadius", &GameDataManager::_scatterRadius).Size();
        t.Field("scatterTorque", &GameDataManager::_scatterTorque).Force();
        t.Field("scatterForceMode", &GameDataManager::_scatterForceMode);
        t.Field("characterFallDuration", &GameDataManager::_characterFallDuration)
            .Min(0)
            .Duration();
    }

    static inline Ref<GameDataManager> Instance;

    // Tween capacity the game runs with once tuning is loaded.
    static constexpr int kTweenCapacity = 1250;
    static constexpr int kSequenceCapacity = 312;

    // The live instance's numbers, or GameTuning's defaults when no scene has set any: the one
    // way gameplay reads tuning. Inline: carts read it several times a frame.
    static const GameTuning& Tuning() {
        if (const GameDataManager* live = Instance.get())
            return *live;
        return kDefaults;
    }

protected:
    void OnCreated() override;

private:
    static constexpr GameTuning kDefaults{};
};
