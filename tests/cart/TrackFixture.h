#pragma once
// A headless yard: the shipped rail managers and track prefab (three phases of 40 portions, the
// laid track at 0.15 to start), cart tuning, and carts built in code on the track's first phase
// with the pile, crew, rail setter and movement. A trace sink records every raise with the
// frame it happened on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../rails/RailFixture.h"
#include "CartOnTrack.h"
#include "EventLog.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartMovementAI.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "input/InputManager.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"

using vexoEventSystem::EventManager;

class TrackFixture : public RailFixture {
protected:
    using PeopleState = CartAttachedPeopleController::CartPeopleState;

    using CartRig = CartOnTrack;

    // Tuning for the carts: full speed 10, acceleration 5, coasting 2 per second.
    static nlohmann::ordered_json CartTuning() {
        return {{"maxCartSpeed", 10.0},
                {"cartAccelerationSpeed", 5.0},
                {"cartDecelerationSpeed", 2.0},
                {"cartPushJoystickPercentage", 0.2},
                {"enterCartDuration", 0.3},
                {"cartAutoMoveBackSpeedMultiplier", 2.0},
                {"cartMovementSpeedMultiplier", 1.0},
                {"aICatchUpSpeedMultiplier", 1.5},
                {"minerRailsNeededToStartMovingCart", 3}};
    }

    // A track of `team` at `x` with its cart standing on phase 1 at percent 0.05.
    // With `computerDriver` the cart is driven by CartMovementAI.
    CartRig AddYard(TeamColor team, float x, PeopleState crewState, bool computerDriver = false) {
        SceneObject& trackObject = Instantiate(Prefab("prefabs/track/track.json"));
        trackObject.SetPosition({x, 0, 0});
        return CartOnTrack::Build(trackObject, team, crewState, computerDriver);
    }

    // Loads a yard per team in `teams`, all crewed as `crewState`.
    void LoadYards(std::vector<TeamColor> teams, PeopleState crewState) {
        Load([this, teams, crewState] {
            FieldContext quiet;
            // Hooks wait until the scene is built, so the tuning has no Instance yet.
            for (GameDataManager* data : FindObjectsOfType<GameDataManager>())
                FieldsOf<GameDataManager>().Read(data, FieldNode(CartTuning()), quiet);
            float x = 0;
            for (TeamColor team : teams) {
                rigs.push_back(AddYard(team, x, crewState));
                x += 12;
            }
        });
    }

    // Throws `n` rails of the cart's colour into it and waits for them to land.
    void FillPile(CartRig& rig, int n) {
        for (int i = 0; i < n; ++i) {
            Rail& rail = SpawnRail(rig.cart->teamColor, rig.object->position());
            ASSERT_TRUE(rail.TryGather());  // picked up first, as a gatherer does
            rig.cart->ReceiveRail(rail);
        }
        Seconds(0.5f);
    }

    // The team's miner climbs in: the cart takes the joystick once the jump is over.
    void Board(TeamColor team) {
        EventManager::Get<CartEntered>()->Execute(team);
        Seconds(0.4f);
    }

    // Holds the joystick at `direction` for `frames` frames, as the input manager reports it.
    template <class EachFrame>
    void Push(Vec2 direction, int frames, EachFrame&& eachFrame) {
        for (int i = 0; i < frames; ++i) {
            InputManager::OnJoystickMove.Raise(direction);
            engine.RunFrames(1);
            eachFrame();
        }
    }
    void Push(Vec2 direction, int frames) {
        Push(direction, frames, [] {});
    }

    static double LaidEnd(const CartRig& rig) { return rig.track->coloredMesh()->clipTo(); }
    static double GhostStart(const CartRig& rig) { return rig.track->ghostMesh()->clipFrom(); }

    std::vector<CartRig> rigs;
};

