// Six characters (two per team, the gathering parts of the crew prefabs) walking circles through
// their yards among 300 rail spots and gathering what they touch: character controller moves, rail
// contacts, stacks growing rail by rail. A stack of ten is handed back, so gathering goes on for
// ever. The cost of one frame, and its heap allocations.
//
// Two ways of handing back:
// - BM_SixCharactersGatheringAmong300Rails: the rails reset into their pools and their spots
//   refill (nothing falls);
// - BM_RailYardGameWorkload, the game's own workload: a 90 x 60 ground, 1 m spots, the stack's
//   ten rails back into their pools and the spots' new rails falling from 1 m onto the ground,
//   settling and gathered again (about 30 falls a second), and three carts (kinematic boxes)
//   following a path round the yards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "crew/RailGatherer.h"
#include "game/GameComponentTypes.h"
#include "game/GameDataManager.h"
#include "platform/CharacterController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PathFollower.h"
#include "platform/Physics.h"
#include "platform/PlatformSetup.h"
#include "platform/SplinePath.h"
#include "platform/bullet/PhysicsWorld.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/Rail.h"
#include "rails/RailSpawner.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Walks its character round a circle through the yard, as a joystick held in a turning
// direction would, and hands a full stack back.
class YardWalker : public Component {
    TL_COMPONENT(YardWalker)
    Vec3 centre;
    float radius = 4.0f;
    float speed = 5.0f;
    float angle = 0.0f;
    int handBackAt = 10;
    int handedBack = 0;
    bool dropStacks = false;     // hand back to the spots the rails came from
    bool fallFromSpots = false;  // whose new rails fall from 1 m (or wait there, kinematic)

protected:
    void OnFirstRun() override {
        // Kept, as the game's components keep theirs: looking them up every frame is the
        // benchmark's cost, not the yard's.
        _controller = GetComponent<CharacterController>();
        _gatherer = GetComponent<RailGatherer>();
    }

    void OnFrameStep() override {
        angle += speed / radius * Time::deltaTime();
        const Vec3 target = centre + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius;
        Vec3 to = target - sceneObject().position();
        to.y = 0.0f;
        if (to.magnitude() > 0.01f) {
            sceneObject().SetForward(to.normalized());
            _controller->SimpleMove(to.normalized() * speed);
        }
        RailGatherer* gatherer = _gatherer;
        if (gatherer->StackSize() < handBackAt)
            return;
        if (dropStacks)
            DropStack(*gatherer, fallFromSpots);
        else
            gatherer->DecreaseStackByAmount(gatherer->StackSize());
        ++handedBack;
    }

private:
    CharacterController* _controller = nullptr;
    RailGatherer* _gatherer = nullptr;

    // The stack goes back to its pools and the spots it came from put new rails down, which
    // fall from their spot, 1 m up, onto the ground (as a fresh copy from a pool does).
    void DropStack(RailGatherer& gatherer, bool fall) {
        RailSpawner* spots[16];
        int count = 0;
        for (const Ref<Rail>& rail : gatherer.GatheredRails) {
            if (rail && rail->railSpawner() != nullptr && count < 16)
                spots[count++] = rail->railSpawner();
        }
        gatherer.DecreaseStackByAmount(gatherer.StackSize());
        for (int i = 0; i < count; ++i) {
            SceneObject* fresh = spots[i]->spawnedRail();
            Rail* rail = fresh != nullptr ? fresh->GetComponent<Rail>() : nullptr;
            if (fall && rail != nullptr && rail->railState == Rail::RailState::collectable)
                rail->SetPhysicsState(true);
        }
    }
};

struct YardSettings {
    bool walking = true;
    bool gameWorkload = false;  // the 90 x 60 ground, stacks handed back, three carts on a path
    bool railsFall = true;      // in the game workload, the handed-back rails fall from 1 m
};

class GatherYard {
public:
    explicit GatherYard(YardSettings settings) : _settings(settings) {
        content = &InstallBenchGame(engine, registry).content;
        engine.SetBuildList({{"Yard", [this] { Build(); }}});
        engine.LoadScene(0);
        // Rails down and asleep, every stack cycling (and, with falls, every list at its peak).
        engine.RunFrames((settings.gameWorkload ? 120 : 20) * 60, kFrame);
    }

    SceneObject& Prefab(const std::string& file) {
        std::vector<ContentError> errors;
        return *content->Prefab(file, errors);
    }

    void Build() {
        SceneObject& tuning = SceneObject::Create("Tuning");
        tuning.AddComponent<GameDataManager>();
        Instantiate(Prefab("prefabs/rails/railManagers.json"));
        SceneObject& ground = SceneObject::Create("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.SetLayer(*content->LayerByName("Ground"));
        ground.AddComponent<BoxCollider>().SetSize(_settings.gameWorkload ? Vec3{90, 1, 60}
                                                                          : Vec3{120, 1, 60});
        if (_settings.gameWorkload)
            BuildCarts();
        struct Team {
            TeamColor color;
            const char* spot;
            float x;
        };
        const Team teams[] = {{TeamColor::Red, "prefabs/rails/spots/red1.json", -30.0f},
                              {TeamColor::Blue, "prefabs/rails/spots/blue1.json", 0.0f},
                              {TeamColor::Green, "prefabs/rails/spots/green1.json", 30.0f}};
        for (const Team& team : teams) {
            // 100 spots a yard, 10 x 10, 1.6 m apart.
            const SceneObject& spot = Prefab(team.spot);
            for (int row = 0; row < 10; ++row) {
                for (int column = 0; column < 10; ++column)
                    Instantiate(spot,
                                {team.x - 7.2f + 1.6f * column,
                                 _settings.gameWorkload ? 1.0f : 0.3f, -7.2f + 1.6f * row},
                                Quat::identity());
            }
            for (int i = 0; i < 2; ++i) {
                // The gathering parts of a character: its controller, its trigger, its body and
                // the holder on its back (the animated figure is measured elsewhere).
                SceneObject& body = SceneObject::Create(i == 0 ? "Miner" : "FootBoy");
                body.SetTag("AI");
                body.SetPosition({team.x + (i == 0 ? 5.0f : -2.0f), 0, 0});
                CharacterController& controller = body.AddComponent<CharacterController>();
                controller.SetRadius(0.4f);
                controller.SetHeight(1.9f);
                controller.SetCenter({0, 0.95f, 0});
                CapsuleCollider& trigger = body.AddComponent<CapsuleCollider>();
                trigger.SetIsTrigger(true);
                trigger.SetRadius(0.5f);
                trigger.SetHeight(1.9f);
                trigger.SetCenter({0, 0.95f, 0});
                body.AddComponent<Rigidbody>().SetIsKinematic(true);
                SceneObject& stack = SceneObject::Create("RailStack");
                stack.SetParent(&body, false);
                stack.SetLocalPosition({0, 1.2f, -0.4f});
                RailGatherer& gatherer = body.AddComponent<RailGatherer>();
                gatherer.teamColor = team.color;
                gatherer.isFootBoy = i == 1;
                gatherer.railsParent = &stack;
                gatherer.ease = AnimationCurve::Linear(0, 0, 1, 1);
                YardWalker& walker = body.AddComponent<YardWalker>();
                walker.centre = Vec3(team.x, 0, 0);
                walker.radius = i == 0 ? 5.0f : 2.5f;
                walker.angle = i == 0 ? 0.0f : 3.1f;
                walker.speed = _settings.walking ? 5.0f : 0.0f;
                walker.dropStacks = _settings.gameWorkload;
                walker.fallFromSpots = _settings.railsFall;
                walkers.push_back(&walker);
            }
        }
    }

    // Three carts (kinematic boxes) following a closed path round the yards.
    void BuildCarts() {
        SplinePath& path = SceneObject::Create("Track").AddComponent<SplinePath>();
        path.SetPoints({{-42, 0.5f, -12}, {42, 0.5f, -12}, {42, 0.5f, 12}, {-42, 0.5f, 12}});
        path.SetClosed(true);
        for (int i = 0; i < 3; ++i) {
            SceneObject& cart = SceneObject::Create("Cart");
            cart.AddComponent<BoxCollider>().SetSize({1.6f, 1.0f, 2.4f});
            cart.AddComponent<Rigidbody>().SetIsKinematic(true);
            PathFollower& follower = cart.AddComponent<PathFollower>();
            follower.spline = &path;
            follower.startPercent = i / 3.0;
            follower.follow = true;
            follower.followSpeed = 6.0f;
            follower.wrapMode = PathWrapMode::Loop;
        }
    }

    int HandedBack() const {
        int n = 0;
        for (const YardWalker* w : walkers)
            n += w->handedBack;
        return n;
    }

    Engine engine;
    ComponentRegistry registry;
    ContentLibrary* content = nullptr;
    std::vector<YardWalker*> walkers;

private:
    YardSettings _settings;
};

void RunYard(benchmark::State& state, YardSettings settings) {
    Log::SetQuiet(true);
    GatherYard yard(settings);
    const int handedBefore = yard.HandedBack();
    std::vector<double> frames;  // reserved before counting: the run's own allocation
    frames.reserve(1 << 16);
    const AllocationCount before = AllocationCounter::Snapshot();
    const std::size_t bulletBefore = PhysicsWorld::backendAllocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        yard.engine.Step(kFrame);
        if (frames.size() < frames.capacity())
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
    }
    // Counted before the counters are filled in: they allocate.
    ReportAllocations(state, before, "frame");
    ReportBulletAllocations(state, bulletBefore, "frame");
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
    state.counters["stacksHandedBack/s"] =
        benchmark::Counter(static_cast<double>(yard.HandedBack() - handedBefore) /
                           (static_cast<double>(state.iterations()) * kFrame));
    int sleeping = 0, bodies = 0, simulated = 0;
    for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) {
        ++bodies;
        sleeping += rb->IsSleeping() ? 1 : 0;
        simulated += !rb->isKinematic() && !rb->IsSleeping() ? 1 : 0;
    }
    state.counters["bodies"] = benchmark::Counter(bodies);
    state.counters["bodiesAsleep"] = benchmark::Counter(sleeping);
    state.counters["bodiesSimulated"] = benchmark::Counter(simulated);
    state.counters["parked"] =
        benchmark::Counter(yard.engine.GetService<PhysicsWorld>()->parkedCount());
    state.counters["spots"] =
        benchmark::Counter(static_cast<double>(FindObjectsOfType<RailSpawner>().size()));
}

void BM_SixCharactersGatheringAmong300Rails(benchmark::State& state) {
    RunYard(state, {.walking = state.range(0) != 0});
}
// Argument: 1, the characters walk and gather; 0, they stand (the yard's cost without them).
BENCHMARK(BM_SixCharactersGatheringAmong300Rails)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The game's workload: stacks of ten handed back, their spots' new rails falling from 1 m and
// settling, three carts. Argument 0: the new rails wait on their spots instead of falling (the
// yard's cost without falls). 3,000 frames (50 s), so that instruction counts repeat.
void BM_RailYardGameWorkload(benchmark::State& state) {
    RunYard(state, {.walking = true, .gameWorkload = true, .railsFall = state.range(0) != 0});
}
BENCHMARK(BM_RailYardGameWorkload)->Arg(1)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
