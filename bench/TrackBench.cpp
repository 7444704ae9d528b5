// Cost of a frame of the race's machine: three crewed carts pushing along their tracks and laying
// rails from piles kept topped up (the two-hop throws, the growth of the laid track and the
// ghost's shrinking, each a track-mesh rebuild), plus six characters walking circles on the
// ground through their character controllers. It may not allocate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "CartOnTrack.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameComponentTypes.h"
#include "game/GameDataManager.h"
#include "input/InputManager.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"
#include "platform/Physics.h"
#include "platform/bullet/PhysicsWorld.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailPrefabsManager.h"

namespace {

using PeopleState = CartAttachedPeopleController::CartPeopleState;

struct Yard {
    Cart* cart = nullptr;
    SplineCoupleHandler* track = nullptr;
    PathFollower* follower = nullptr;
};

struct RaceStage {
    Engine engine;
    ComponentRegistry registry;
    std::vector<Yard> yards;
    SceneObject* reference = nullptr;  // the walkers' camera-aligned reference, turning
    uint64_t rebuildsBefore = 0;

    RaceStage(int carts, int walkers) {
        Log::SetQuiet(true);
        ContentLibrary& content = InstallBenchGame(engine, registry).content;
        std::vector<ContentError> errors;
        SceneObject* managers = content.Prefab("prefabs/rails/railManagers.json", errors);
        SceneObject* trackPrefab = content.Prefab("prefabs/track/track.json", errors);
        SceneObject* miner = content.Prefab("prefabs/crew/miner.json", errors);
        engine.SetBuildList({{"First", {}}, {"Second", {}}, {"Race", [&] {
            GameDataManager& data = SceneObject::Create("Tuning").AddComponent<GameDataManager>();
            const nlohmann::ordered_json tuning = {
                {"maxCartSpeed", 10.0}, {"cartAccelerationSpeed", 5.0},
                {"cartDecelerationSpeed", 2.0}, {"cartPushJoystickPercentage", 0.2},
                {"enterCartDuration", 0.3}, {"cartMovementSpeedMultiplier", 1.0},
                {"cartAutoMoveBackSpeedMultiplier", 2.0}, {"minerRailsNeededToStartMovingCart", 3}};
            FieldContext quiet;
            FieldsOf<GameDataManager>().Read(&data, FieldNode(tuning), quiet);
            if (carts > 0)
                Instantiate(*managers);
            SceneObject::Create("InputManager").AddComponent<InputManager>();
            SceneObject& ground = SceneObject::Create("Ground");
            ground.SetPosition({0, -0.5f, 0});
            ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
            const TeamColor teams[] = {TeamColor::Blue, TeamColor::Red, TeamColor::Green};
            for (int i = 0; i < carts; ++i)
                yards.push_back(AddYard(*trackPrefab, teams[i], 12.0f * static_cast<float>(i)));
            reference = &SceneObject::Create("WalkReference");
            for (int i = 0; i < walkers; ++i) {
                SceneObject& walker = Instantiate(*miner);
                walker.SetPosition({-20.0f + 6.0f * static_cast<float>(i), 0.05f, -15.0f});
                auto& walk = walker.AddComponent<PlayerMovementControllerOmniDirectional>();
                walk.playerFollower = reference;
                walk.moveSpeed = 3.0f;
                walk.sphereCastRadius = 0.3f;
            }
        }}});
        engine.LoadScene(2);
        engine.RunFrames(2);
        for (const Yard& yard : yards)
            vexoEventSystem::EventManager::Get<CartEntered>()->Execute(yard.cart->teamColor);
        for (int i = 0; i < 120; ++i)
            Frame();  // the miners have landed and the first rails fly
    }

    static Yard AddYard(SceneObject& trackPrefab, TeamColor team, float x) {
        SceneObject& trackObject = Instantiate(trackPrefab);
        trackObject.SetPosition({x, 0, 0});
        const CartOnTrack rig =
            CartOnTrack::Build(trackObject, team, PeopleState::BothAttachedAndPushing);
        return {rig.cart, rig.track, rig.follower};
    }

    // One frame: the gatherers keep every pile at four rails or more, the joystick pushes the
    // carts (the walkers read it too, turned by their reference), and a track nearly laid starts
    // over so the laying never stops.
    void Frame() {
        for (Yard& yard : yards) {
            if (yard.cart->railCount() + yard.cart->railsInTheAirCount() < 4) {
                SceneObject* rail = PoolManager::Instance->Spawn(
                    RailPrefabsManager::Instance->GetRailPoolType(yard.cart->teamColor),
                    yard.cart->sceneObject().position() + Vec3(2, 0, 0), Quat::identity(),
                    nullptr);
                // Gathered (its body and trigger off), then thrown in, as a gatherer does.
                if (Rail* r = rail ? rail->GetComponent<Rail>() : nullptr; r && r->TryGather())
                    yard.cart->ReceiveRail(*r);
            }
            if (yard.track->coloredMesh()->clipTo() > 0.9) {
                yard.track->coloredMesh()->SetClipTo(0.15);
                yard.track->ghostMesh()->SetClipFrom(0.15);
                yard.follower->SetPercent(0.05);
            }
        }
        reference->Rotate({0, 1.0f, 0});  // the walkers go round in circles of about 3 m
        InputManager::OnJoystickMove.Raise(Vec2(0.0f, 1.0f));
        engine.Step(1.0 / 60.0);
    }

    uint64_t Rebuilds() const {
        uint64_t n = 0;
        for (const Yard& yard : yards)
            n += yard.track->coloredMesh()->rebuildCount() + yard.track->ghostMesh()->rebuildCount();
        return n;
    }
};

void BM_ThreeCrewsLayingRailsAndSixWalkers(benchmark::State& state) {
    RaceStage stage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const uint64_t rebuilds = stage.Rebuilds();
    const AllocationCount before = AllocationCounter::Snapshot();
    const std::size_t bulletBefore = PhysicsWorld::backendAllocationCount();
    for (auto _ : state)
        stage.Frame();
    ReportAllocations(state, before, "frame");
    ReportBulletAllocations(state, bulletBefore, "frame");
    state.counters["meshRebuilds/frame"] =
        benchmark::Counter(static_cast<double>(stage.Rebuilds() - rebuilds) /
                           static_cast<double>(state.iterations()));
    Log::SetQuiet(false);
}
// The whole frame, and the carts and the walkers apart.
BENCHMARK(BM_ThreeCrewsLayingRailsAndSixWalkers)
    ->ArgNames({"carts", "walkers"})
    ->Args({3, 6})
    ->Args({3, 0})
    ->Args({0, 6})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
