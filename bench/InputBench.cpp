// Cost and heap allocations of a frame of the input path: the headless backend replaying a long
// input script (taps, drags, held arrow keys driving the joystick's pretend finger), a driver
// queueing the next frame's finger as the autoplayer does, and the autoplayer itself playing the
// largest race; and what recording a replay adds to a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "tools/Autoplayer.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualJoystick.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "platform/replay/ReplayRecorder.h"

namespace {
constexpr int kFrames = 100'000;

// A script with something on most frames for longer than the measurement runs.
std::string BusyScript() {
    std::string text;
    for (int at = 10; at < kFrames + 200; at += 40) {
        const std::string t = std::to_string(at);
        text += t + " tap 0.2 0.8\n" + t + " drag 0.1 0.1 0.9 0.6 30\n" + t +
                " keydown RightArrow\n" + std::to_string(at + 20) + " keyup RightArrow\n" +
                std::to_string(at + 25) + " key Space\n";
    }
    return text;
}

void BM_InputFrame(benchmark::State& state) {
    const bool scripted = state.range(0) == 0;
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    engine.SetBuildList(
        {{"Stick", [] { SceneObject::Create("Stick").AddComponent<VirtualJoystick>(); }}});
    engine.LoadScene(0);
    if (scripted) {
        std::string why;
        InputScript::Parse(BusyScript(), &why)->Feed(platform.input, 1.0 / 60.0, {540, 960});
    } else {
        platform.input.TouchDown(1000, {270, 240});
    }
    engine.RunFrames(60);
    int frame = 0;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        if (!scripted)
            platform.input.AtNextFrame().TouchMove(1000, {270.0f + (++frame % 80), 240});
        engine.Step(1.0 / 60.0);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_InputFrame)
    ->ArgName("driven")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

// Heap allocations of the input phase alone: one of these goes before every other service and
// one after the last input service, so the pair brackets the backend's poll, the input service,
// the joysticks and the autoplayer.
struct InputPhaseAllocations final : EngineService {
    InputPhaseAllocations* opening = nullptr;  // null for the opening one
    std::size_t count = 0;
    std::size_t at = 0;
    void InputPoll() override {
        const std::size_t now = AllocationCounter::Snapshot().allocations;
        if (opening == nullptr)
            at = now;
        else
            opening->count += now - opening->at;
    }
};

// The largest race with the autoplayer at skill 0.6 playing the Blue miner from the tap on,
// recorded as a replay or not: the difference is what recording costs a frame.
void BM_AutoplayedRaceFrame(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    auto& opening = engine.AddService<InputPhaseAllocations>();
    const HeadlessPlatform platform = InstallBenchGame(engine, registry).platform;
    Autoplayer::Settings settings;
    settings.skill = 0.6f;
    engine.AddService<Autoplayer>(platform.input, settings);
    engine.AddService<InputPhaseAllocations>().opening = &opening;
    ReplayRecorder* recorder = nullptr;
    if (recorded) {
        Replay::Header header;
        header.version = "bench";
        recorder = &engine.AddService<ReplayRecorder>(header);
        recorder->Attach(*engine.GetService<InputService>());
    }
    FirstScene::startScene = engine.BuildIndexOf("Race3");
    engine.LoadScene(0);
    auto frame = [&] {
        if (recorder != nullptr)
            recorder->BeginFrame();
        engine.Step(1.0 / 60.0);
    };
    for (int i = 0; i < 60 * 20; ++i)
        frame();
    opening.count = 0;
    const size_t bytesBefore = recorder != nullptr ? recorder->inputBytes() : 0;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        frame();
    ReportAllocations(state, before);
    state.counters["input_allocs/frame"] = benchmark::Counter(
        static_cast<double>(opening.count) / static_cast<double>(state.iterations()));
    if (recorder != nullptr) {
        state.counters["replay_bytes/frame"] =
            benchmark::Counter(static_cast<double>(recorder->inputBytes() - bytesBefore) /
                               static_cast<double>(state.iterations()));
    }
    FirstScene::startScene.reset();
    Log::SetQuiet(false);
}
BENCHMARK(BM_AutoplayedRaceFrame)
    ->ArgName("recorded")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The recorder alone: a poll of a frame with a finger moved and a key, written as text.
void BM_RecordedInputFrame(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    engine.SetBuildList({{"Empty", [] {}}});
    engine.LoadScene(0);
    ReplayRecorder* recorder = nullptr;
    if (recorded) {
        Replay::Header header;
        header.version = "bench";
        recorder = &engine.AddService<ReplayRecorder>(header);
        recorder->Attach(*engine.GetService<InputService>());
    }
    platform.input.TouchDown(1000, {270, 240});
    engine.RunFrames(3);
    int frame = 0;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        ++frame;
        platform.input.AtNextFrame().TouchMove(
            1000, {270.0f + static_cast<float>(frame % 80) * 0.5f, 240});
        if (frame % 20 == 0)
            platform.input.KeyDown(KeyCode::Space).Wait().KeyUp(KeyCode::Space);
        if (recorder != nullptr)
            recorder->BeginFrame();
        engine.Step(1.0 / 60.0);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_RecordedInputFrame)
    ->ArgName("recorded")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100'000)
    ->Unit(benchmark::kMicrosecond);
}  // namespace
