// Cost of a frame of the largest race (DeepYard: three teams on three long phases, 7 x 6 grids,
// about 400 rails on the ground and on stacks, six characters, three carts, the camera rig, the
// HUD, physics), the
// player idle after the tap, measured in the thick of it, while the rivals gather, unload, push
// and lay rails. Reports the median frame as well as the mean, and the heap allocations of the
// run. Also a whole race won by the autoplayer, with every allocation after start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "game/GameComponentTypes.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "tools/Autoplayer.h"

namespace {
// The race with the most rail spots and the longest track.
constexpr const char* kLargestRace = "DeepYard";

void BM_RaceFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
    FirstScene::startScene = engine.BuildIndexOf(kLargestRace);
    engine.LoadScene(0);
    engine.RunFrames(3);
    platform.input.TouchDown(1, {270, 480}).Wait().TouchUp(1, {270, 480});
    engine.RunFrames(60 * static_cast<int>(state.range(0)));
    int rails = 0;
    for (Rail* rail : FindObjectsOfType<Rail>())
        rails += rail->sceneObject().activeInHierarchy() ? 1 : 0;
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Step(1.0 / 60.0);
        frames.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    ReportAllocations(state, before, "frame");
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames[frames.size() / 2];
    state.counters["rails"] = rails;
    FirstScene::startScene.reset();
    Log::SetQuiet(false);
}
// 20 s of the race, frame by frame, from 20 s in (the rivals on phase 1) and from 45 s in
// (on phases 2 and 3, with the rails of the earlier phases hidden on their spots).
BENCHMARK(BM_RaceFrame)
    ->ArgName("from_s")
    ->Arg(20)
    ->Arg(45)
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

// A whole race: Race3 from its first frame to the Blue win, the autoplayer playing the miner
// through the input backend. Start-up (the level built and its first frame run) is not counted;
// every frame after it is: "allocs" are those of the race's frames, "winFrameAllocs" those of the
// frame in which Blue wins (it saves the progress), "copiesMade" the pool copies made on the way.
void BM_Race3WonByTheAutoplayer(benchmark::State& state) {
    Log::SetQuiet(true);
    std::size_t race = 0;
    std::size_t winFrame = 0;
    long long frames = 0;
    int copiesMade = 0;
    bool won = true;
    const auto copies = [] {
        int n = 0;
        for (const auto& p : PoolManager::Instance->pools)
            n += p.copyCount();
        return n;
    };
    for (auto _ : state) {
        state.PauseTiming();
        Engine engine;
        ComponentRegistry registry;
        const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
        Autoplayer::Settings settings;
        settings.pressesEndButtons = false;
        engine.AddService<Autoplayer>(platform.input, settings);
        FirstScene::startScene = engine.BuildIndexOf("Race3");
        engine.LoadScene(0);
        while (!GameManager::Instance)
            engine.Step(1.0 / 60.0);
        const int copiesAtStart = copies();
        state.ResumeTiming();
        for (int frame = 0; frame < 60 * 600; ++frame) {
            const std::size_t before = AllocationCounter::Snapshot().allocations;
            engine.Step(1.0 / 60.0);
            const std::size_t made = AllocationCounter::Snapshot().allocations - before;
            ++frames;
            if (GameManager::Instance->State() == GameState::Play) {
                race += made;
                continue;
            }
            winFrame += made;
            break;
        }
        state.PauseTiming();
        won = won && GameManager::Instance->State() != GameState::Play;
        copiesMade += copies() - copiesAtStart;
        state.ResumeTiming();
    }
    ReportAllocationCount(state, race, "frame",
                          static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["winFrameAllocs"] = benchmark::Counter(static_cast<double>(winFrame));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
    state.counters["copiesMade"] = benchmark::Counter(copiesMade);
    if (!won)
        state.SkipWithError("the race did not end within ten minutes");
    FirstScene::startScene.reset();
    Log::SetQuiet(false);
}
BENCHMARK(BM_Race3WonByTheAutoplayer)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
