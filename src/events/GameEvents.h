#pragma once
// The catalogue of the game's events. Each class only names its payload; who raises and who
// handles each one is written where that happens. The classes sit together because they are one
// vocabulary and carry no code.

#include "events/AEvent.h"
#include "game/GameState.h"
#include "game/TeamColor.h"

// Player input on and off.
class StartUserInput : public vexoEventSystem::AEvent<> {};
class StopUserInput : public vexoEventSystem::AEvent<> {};
// Movers that go forward by themselves.
class StartForwardMovement : public vexoEventSystem::AEvent<> {};
class StopForwardMovement : public vexoEventSystem::AEvent<> {};
class LevelCompleted : public vexoEventSystem::AEvent<> {};
class StartGame : public vexoEventSystem::AEvent<> {};
class PauseGame : public vexoEventSystem::AEvent<> {};
// Money amount to show.
class UpdateMoneyAmountText : public vexoEventSystem::AEvent<int> {};
class OnGameStateChanged : public vexoEventSystem::AEvent<GameState> {};
class CameraShake : public vexoEventSystem::AEvent<> {};
class LevelFailed : public vexoEventSystem::AEvent<> {};
// Seconds of slow-down to add.
class SlowTheGameDown : public vexoEventSystem::AEvent<float> {};
// A miner of this team has started its jump into the cart.
class CartEntered : public vexoEventSystem::AEvent<TeamColor> {};
// Team, and whether the crew jumps out on the right side.
class CartExited : public vexoEventSystem::AEvent<TeamColor, bool> {};
class AIToCart : public vexoEventSystem::AEvent<TeamColor> {};
class AILeaveCart : public vexoEventSystem::AEvent<TeamColor> {};
// Seconds during which the Blue crew may not enter its cart.
class BlueTeamCantEnterCart : public vexoEventSystem::AEvent<float> {};
class CartHasEnoughResourcesForAIToStartPushing : public vexoEventSystem::AEvent<TeamColor> {};
class CartEmpty : public vexoEventSystem::AEvent<TeamColor> {};
// The winner.
class GameFinishedATeamWon : public vexoEventSystem::AEvent<TeamColor> {};
class StopGame : public vexoEventSystem::AEvent<> {};
// Yaw of the player's camera for the next phase, in degrees.
class SetCameraDegrees : public vexoEventSystem::AEvent<float> {};
class TutorialCartArrow : public vexoEventSystem::AEvent<> {};
class TutorialWaitForArrow : public vexoEventSystem::AEvent<> {};
// Phase number (from 1) and team.
class PhaseReached : public vexoEventSystem::AEvent<int, TeamColor> {};
class UnderwaterEntered : public vexoEventSystem::AEvent<> {};
class UnderwaterExited : public vexoEventSystem::AEvent<> {};
// The phase the Blue cart is moving into.
class BlueTeamTransitioned : public vexoEventSystem::AEvent<int> {};
class ResetSpeedForTeam : public vexoEventSystem::AEvent<TeamColor> {};
class AITravelToCart : public vexoEventSystem::AEvent<TeamColor> {};
class BlueFootBoyEnteredCart : public vexoEventSystem::AEvent<> {};
class BlueFootBoyExitedCart : public vexoEventSystem::AEvent<> {};
class BlueCartStartedMovingForward : public vexoEventSystem::AEvent<> {};
