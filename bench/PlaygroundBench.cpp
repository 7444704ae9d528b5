// Cost of a frame of the movers' playground (eight movers, three finger-input providers and
// managers, the input manager, two rigid bodies in fenced pens): idle, and with a finger dragging
// across the screen while W and left Shift are held.
#include <benchmark/benchmark.h>

#include <filesystem>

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

namespace {
void BM_FrameOfThePlayground(benchmark::State& state) {
    const bool driven = state.range(0) != 0;
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
    FirstScene::startScene = engine.BuildIndexOf("Playground");
    engine.LoadScene(0);
    engine.RunFrames(3);
    FirstScene::startScene.reset();
    if (driven) {
        // A finger sweeping back and forth for far longer than the measurement runs.
        platform.input.KeyDown(KeyCode::W).KeyDown(KeyCode::LeftShift).TouchDown(1, {100, 480});
        for (int sweep = 0; sweep < 200; ++sweep) {
            const bool right = sweep % 2 == 0;
            platform.input.DragTouch(1, {right ? 100.0f : 440.0f, 480},
                                     {right ? 440.0f : 100.0f, 480}, 60);
        }
    }
    engine.RunFrames(3);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    Log::SetQuiet(false);
}
BENCHMARK(BM_FrameOfThePlayground)
    ->ArgName("driven")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
}  // namespace
