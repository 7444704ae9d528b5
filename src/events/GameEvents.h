#pragma once
// The catalogue of the game's events. Each class only names its payload; who raises and who
// handles each one is written where that happens. The classes sit together because they are one
// vocabulary and carry no code. Several names are older than what the events do now; where a
// name says less or other than the event means, its comment says what it is ("Blue" is the
// player's team, "AI" the team's computer characters).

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
// A member of this team (any, the player's character too) has climbed into the cart: the team's
// computer characters head there to get in.
class AIToCart : public vexoEventSystem::AEvent<TeamColor> {};
// This team's crew is to leave the cart: its computer miner answers with CartExited. Raised when
// the player's character leaves, and for a computer cart that rolled back or ended a transition.
class AILeaveCart : public vexoEventSystem::AEvent<TeamColor> {};
// Seconds during which the player's team may not climb into its cart.
class BlueTeamCantEnterCart : public vexoEventSystem::AEvent<float> {};
// This team's pile has just reached MinerRailsNeededToStartMovingCart rails (every team's cart
// raises it; only the computer miners listen).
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
// The player's cart has started its transition; the number of the phase it is moving into
// (computer teams behind it speed up).
class BlueTeamTransitioned : public vexoEventSystem::AEvent<int> {};
// This team's cart has reached its next phase: its catch-up bonus ends.
class ResetSpeedForTeam : public vexoEventSystem::AEvent<TeamColor> {};
// A miner of this team (the player's too) threw a rail into the cart: the team's computer foot
// boy brings what it carries.
class AITravelToCart : public vexoEventSystem::AEvent<TeamColor> {};
// The player's team's foot boy has jumped into, or out of, the cart.
class BlueFootBoyEnteredCart : public vexoEventSystem::AEvent<> {};
class BlueFootBoyExitedCart : public vexoEventSystem::AEvent<> {};
// A cart moves faster than a third of its speed cap, forward or back: raised every such frame by
// every cart, the computer teams' too (the HUD hides its push hint on it).
class BlueCartStartedMovingForward : public vexoEventSystem::AEvent<> {};
// Where things happen that the action effects show: a rail thrown by a cart of this team landed
// on its track; a character of this team lost a fight (or dropped its stack) with this many
// rails; a breakable gave way under a boss; a character went into the water. Positions are world
// x, y, z.
class RailLandedOnTrack : public vexoEventSystem::AEvent<TeamColor, float, float, float> {};
class StackScattered : public vexoEventSystem::AEvent<TeamColor, int, float, float, float> {};
class ObjectBroken : public vexoEventSystem::AEvent<float, float, float> {};
class WaterSplashed : public vexoEventSystem::AEvent<float, float, float> {};
