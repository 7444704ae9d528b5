// The rails demo level (3 teams x 2 phases x 48 spots): the cost of a steady frame once every
// rail has settled, and of a frame in which rails are gathered, scattered and reset into their
// pools at 100 cycles a second; both with the heap allocations they make.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchAllocations.h"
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
        registry = ComponentRegistry::Default();
        AddGameComponentTypes(registry);
        InstallHeadlessPlatform(engine);
        InstallMemoryPrefsStore(engine);
        ContentLibrary& content = InstallContent(
            engine, (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string(), registry);
        for (size_t i = 0; i < content.scenes().size(); ++i) {
            if (content.scenes()[i].name == "RailsDemo")
                engine.LoadScene(static_cast<int>(i));
        }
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
    state.counters["allocs/frame"] = AllocationsPer(state, before);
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

// Gathers rails off their spots and scatters them at once; once one has landed it is gathered
// again and reset into its pool (its spot refills), as crews fighting over rails would do.
void BM_RailsGatherScatterResetAt100PerSecond(benchmark::State& state) {
    Log::SetQuiet(true);
    DemoLevel level(1);
    std::vector<RailSpawner*> spots;
    for (RailSpawner* s : FindObjectsOfType<RailSpawner>())
        if (s->phaseNo == 1)
            spots.push_back(s);
    std::vector<Rail*> falling;
    falling.reserve(512);
    size_t next = 0;
    long long cycles = 0;
    long long frame = 0;
    auto drive = [&] {
        // 5 new cycles every 3 frames: 100 a second at 60 frames a second.
        const int start = frame % 3 == 0 ? 2 : frame % 3 == 1 ? 2 : 1;
        ++frame;
        int started = 0;
        for (size_t tries = 0; started < start && tries < spots.size(); ++tries) {
            SceneObject* o = spots[next++ % spots.size()]->spawnedRail();
            if (o == nullptr)
                continue;  // its rail is still flying
            Rail* rail = o->GetComponent<Rail>();
            if (!rail->TryGather())
                continue;
            rail->RailScatter();
            falling.push_back(rail);
            ++started;
        }
        for (size_t i = 0; i < falling.size();) {
            Rail* rail = falling[i];
            if (rail->TryGather()) {
                rail->ResetAndDeSpawn();
                ++cycles;
                falling[i] = falling.back();
                falling.pop_back();
            } else {
                ++i;
            }
        }
        level.engine.Step(kFrame);
    };
    for (int i = 0; i < 600; ++i)  // warm up: pools, tween slots and routine frames in use
        drive();
    cycles = 0;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        drive();
    state.counters["allocs/frame"] = AllocationsPer(state, before);
    state.counters["cycles/s"] = benchmark::Counter(
        static_cast<double>(cycles) / (static_cast<double>(state.iterations()) * kFrame));
    state.counters["inFlight"] = benchmark::Counter(static_cast<double>(falling.size()));
}
BENCHMARK(BM_RailsGatherScatterResetAt100PerSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
