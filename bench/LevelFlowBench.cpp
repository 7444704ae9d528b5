// Cost of a frame of the first level of the shipped content: the level skeleton (managers,
// input, HUD, panels, feedback) on its flat ground, after the tap to start, idle and with a
// finger dragging the joystick; and the cost of raising an event while a trace is off.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameComponentTypes.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {
void BM_FrameOfTheFirstLevel(benchmark::State& state) {
    const bool dragging = state.range(0) != 0;
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
    FirstScene::startScene.reset();
    engine.LoadScene(0);
    engine.RunFrames(3);
    // Tap to start, in the middle of the screen.
    platform.input.TouchDown(1, {270, 480}).Wait().TouchUp(1, {270, 480});
    engine.RunFrames(30);
    if (dragging)
        platform.input.TouchDown(1, {270, 300}).Wait().TouchMove(1, {300, 360});
    engine.RunFrames(3);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    Log::SetQuiet(false);
}
BENCHMARK(BM_FrameOfTheFirstLevel)
    ->ArgName("dragging")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_TypedRaiseWithTraceOff(benchmark::State& state) {
    auto* event = vexoEventSystem::EventManager::Get<CartExited>();
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        event->Execute(TeamColor::Blue, true);
    ReportAllocations(state, before, "raise");
}
BENCHMARK(BM_TypedRaiseWithTraceOff);
}  // namespace
