// Cost of a frame of the Blue cart yard: the miner walking in circles on a held joystick, and
// the crewed cart laying rails from a full pile while the joystick pushes it (the measurement
// stops before the pile runs dry, so every measured frame lays or moves).
#include <benchmark/benchmark.h>

#include <cmath>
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

struct Yard {
    Yard() : platform(InstallBenchGame(engine, registry).platform) {
        FirstScene::startScene = engine.BuildIndexOf("CartYard");
        engine.LoadScene(0);
        engine.RunFrames(3);
        FirstScene::startScene.reset();
        // Tap to start.
        platform.input.TouchDown(1, {270, 480}).Wait().TouchUp(1, {270, 480});
        engine.RunFrames(10);
    }
    ComponentRegistry registry;  // declared before `platform`, whose initializer fills it
    Engine engine;
    HeadlessPlatform platform;
};

void BM_CartYardMinerWalking(benchmark::State& state) {
    Log::SetQuiet(true);
    Yard yard;
    // A finger circling the joystick's centre: the miner walks small circles in the yard.
    const Vec2 centre(270, 300);
    yard.platform.input.TouchDown(2, centre);
    for (int f = 0; f < 20000; ++f) {
        const float a = static_cast<float>(f) * 0.05f;
        yard.platform.input.Wait().TouchMove(2, centre + Vec2(std::cos(a), std::sin(a)) * 80.0f);
    }
    yard.engine.RunFrames(30);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        yard.engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    Log::SetQuiet(false);
}
BENCHMARK(BM_CartYardMinerWalking)->Unit(benchmark::kMicrosecond);

void BM_CartYardCrewLayingRails(benchmark::State& state) {
    Log::SetQuiet(true);
    Yard yard;
    // The developer key fills the pile and boards the crew; then the joystick pushes forward.
    yard.platform.input.KeyDown(KeyCode::C).Wait().KeyUp(KeyCode::C);
    yard.engine.RunFrames(70);
    yard.platform.input.TouchDown(2, {270, 300}).Wait().TouchMove(2, {270, 380});
    yard.engine.RunFrames(5);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        yard.engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    Log::SetQuiet(false);
}
// About two seconds of pushing: the 20 rails last a little longer.
BENCHMARK(BM_CartYardCrewLayingRails)->Iterations(120)->Unit(benchmark::kMicrosecond);

}  // namespace
