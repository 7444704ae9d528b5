// The rails demo level (3 teams x 2 phases x 48 spots): the cost of a steady frame once every
// rail has settled, and of a frame in which rails are gathered, scattered and reset into their
// pools at 100 cycles a second; both with the heap allocations they make.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailSpawner.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class DemoLevel {
public:
    explicit DemoLevel(int phase) {
        InstallBenchGame(engine, registry);
        engine.LoadScene(engine.BuildIndexOf("RailsDemo"));
        engine.RunFrames(60, kFrame);
        if (phase == 2) {
            for (TeamColor team : {TeamColor::Blue, TeamColor::Red, TeamColor::Green})
                vexoEventSystem::EventManager::Get<PhaseReached>()->Execute(2, team);
        }
        // Every rail down and asleep.
        engine.RunFrames(30 * 60, kFrame);
    }
    int LentRails() const {
        int n = 0;
        for (Pools::Types t :
             {Pools::Types::RailBlue, Pools::Types::RailRed, Pools::Types::RailGreen})
            n += PoolManager::Instance->GetObjectPool(t)->lentOutCount();
        return n;
    }

    Engine engine;
    ComponentRegistry registry;
};

void BM_RailsDemoSteadyFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    DemoLevel level(static_cast<int>(state.range(0)));
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        level.engine.Step(kFrame);
    ReportAllocations(state, before, "frame");
    state.counters["railsLent"] = benchmark::Counter(level.LentRails());
    int sleeping = 0;
    for (Rigidbody* rb : FindObjectsOfType<Rigidbody>())
        sleeping += rb->IsSleeping() ? 1 : 0;
    state.counters["bodiesAsleep"] = benchmark::Counter(sleeping);
    state.counters["spots"] =
        benchmark::Counter(static_cast<double>(FindObjectsOfType<RailSpawner>().size()));
}
// Argument: the phase the teams are in (1: 144 rails showing; 2: 144 showing, 144 hidden).
BENCHMARK(BM_RailsDemoSteadyFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One cycle of a rail fought over: gathered off its spot, it jumps onto a stack (burst, trails),
// is scattered Grey when its carrier falls, lands, is gathered again in its team's colour and is
// laid (reset into its pool; its spot refills). Started 100 times a second.
class Fights {
public:
    Fights() {
        for (RailSpawner* s : FindObjectsOfType<RailSpawner>())
            if (s->phaseNo == 1)
                _spots.push_back(s);
        _rails.reserve(1024);
        for (float x : {-12.0f, -6.0f, -2.0f, 2.0f, 6.0f, 12.0f}) {
            SceneObject& carrier = SceneObject::Create("Carrier");
            carrier.SetPosition({x, 1.5f, -2.0f + x * 0.3f});
            _carriers.push_back(&carrier);
        }
    }
    long long cycles = 0;
    size_t inFlight() const { return _rails.size(); }

    void Frame(long long frame) {
        // 5 new cycles every 3 frames: 100 a second at 60 frames a second.
        const int start = frame % 3 == 2 ? 1 : 2;
        for (size_t tries = 0, started = 0;
             started < static_cast<size_t>(start) && tries < _spots.size(); ++tries) {
            SceneObject* o = _spots[_next++ % _spots.size()]->spawnedRail();
            if (o == nullptr)
                continue;  // its rail is still being fought over
            Rail* rail = o->GetComponent<Rail>();
            if (!rail->TryGather())
                continue;
            // Six carriers, two per yard, each stacking up to ten rails on its back.
            SceneObject& carrier = *_carriers[_next % _carriers.size()];
            rail->sceneObject().SetParent(&carrier, true);
            rail->EnableTrails();
            const float height = 0.25f * static_cast<float>(_next / _carriers.size() % 10);
            rail->JumpToPlayerStack({0, height, 0}, 2.0f, 0.3f, _ease, &carrier, {0, 0.4f, 0});
            _rails.push_back({rail, frame});
            ++started;
        }
        for (size_t i = 0; i < _rails.size();) {
            InFlight& f = _rails[i];
            if (!f.scattered && frame - f.since >= 24) {  // landed 0.1 s ago
                f.rail->RailScatter();
                f.scattered = true;
            } else if (f.scattered && f.rail->sceneObject().parent() != nullptr) {
                // Thrown off the ground, it reset itself; its pool may have lent it out since.
                _rails[i] = _rails.back();
                _rails.pop_back();
                continue;
            } else if (f.scattered && f.rail->TryGather()) {
                f.rail->ChangeRailColor(f.rail->initialTeamColor(), true);
                f.rail->ResetAndDeSpawn();
                ++cycles;
                _rails[i] = _rails.back();
                _rails.pop_back();
                continue;
            }
            ++i;
        }
    }

private:
    struct InFlight {
        Rail* rail;
        long long since;
        bool scattered = false;
    };
    std::vector<SceneObject*> _carriers;
    std::vector<RailSpawner*> _spots;
    std::vector<InFlight> _rails;
    size_t _next = 0;
    AnimationCurve _ease = AnimationCurve::Linear(0, 0, 1, 1);
};

void BM_RailsGatherScatterResetAt100PerSecond(benchmark::State& state) {
    Log::SetQuiet(true);
    DemoLevel level(1);
    Fights fights;
    // A burst lives a second, so 100 gathers a second keep about 35 of each colour alive: the
    // level's pools of 8 would grow while measuring. Grown here, as a level sized for it would be.
    for (Pools::Types t : {Pools::Types::GatherParticleBlue, Pools::Types::GatherParticleRed,
                           Pools::Types::GatherParticleGreen}) {
        std::vector<SceneObject*> lent;
        for (int i = 0; i < 80; ++i)
            lent.push_back(PoolManager::Instance->Spawn(t));
        for (SceneObject* o : lent)
            PoolManager::Instance->Despawn(t, o);
    }
    long long frame = 0;
    for (; frame < 3600; ++frame) {  // warm up: pools, tween slots and routine frames in use
        fights.Frame(frame);
        level.engine.Step(kFrame);
    }
    fights.cycles = 0;
    // Counted frame by frame, so that only the game's work is counted, not the harness's.
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = AllocationCounter::Snapshot().allocations;
        fights.Frame(frame++);
        level.engine.Step(kFrame);
        allocations += AllocationCounter::Snapshot().allocations - before;
    }
    ReportAllocationCount(state, allocations);
    state.counters["cycles/s"] = benchmark::Counter(
        static_cast<double>(fights.cycles) / (static_cast<double>(state.iterations()) * kFrame));
    state.counters["inFlight"] = benchmark::Counter(static_cast<double>(fights.inFlight()));
    int copies = 0;
    for (const auto& p : PoolManager::Instance->pools)
        copies += p.copyCount();
    state.counters["pooledCopies"] = benchmark::Counter(copies);
}
BENCHMARK(BM_RailsGatherScatterResetAt100PerSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
