#pragma once
// The state of the level being played. The values are stored, so they never change.
#include <cstdint>

#include "platform/Fields.h"

enum class GameState : int32_t {
    Play = 0,
    Pause = 1,
    Success = 2,
    GameFinished = 3,
    EndingStarted = 4,
    EndingProcess = 5,
    Failed = 6,
};

TL_ENUM_NAMES(GameState, {GameState::Play, "Play"}, {GameState::Pause, "Pause"},
              {GameState::Success, "Success"}, {GameState::GameFinished, "GameFinished"},
              {GameState::EndingStarted, "EndingStarted"},
              {GameState::EndingProcess, "EndingProcess"}, {GameState::Failed, "Failed"});
