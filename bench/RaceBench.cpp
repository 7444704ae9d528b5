// Cost of a frame of the largest race (Race3: three teams on three phases, about 300 rails on
// the ground and on stacks, six characters, three carts, the camera rig, the HUD, physics), the
// player idle after the tap, measured in the thick of it, while the rivals gather, unload, push
// and lay rails. Reports the median frame as well as the mean, and
// the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/Rail.h"

namespace {
void BM_RaceFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
    FirstScene::startScene = engine.BuildIndexOf("Race3");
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
    state.counters["allocs/frame"] = AllocationsPer(state, before);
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
}  // namespace
