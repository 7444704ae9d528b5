// Cost of the tween phase: 1,000 live tweens advanced in one frame, and 1,000 tweens started and
// finished within a frame, each with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchAllocations.h"
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace {
constexpr int kObjects = 100;

// Runs as the scene's build function when LoadScene(0) is called, and gives each benchmark below
// 100 objects to animate.
void BuildObjects() {
    for (int i = 0; i < kObjects; ++i)
        SceneObject::Create("Rail");
}

// 1,000 endless tweens of every common kind (100 of them in sequences), more than a busy level
// keeps running.
void BM_FrameWith1000LiveTweens(benchmark::State& state) {
    // Installing the tweens and setting their capacity come before the scene loads. The loop below
    // walks the built objects, so it must stay after LoadScene.
    Engine engine;
    InstallTweens(engine);
    Tween::SetCapacity(1250, 312);
    engine.SetBuildList({{"Bench", BuildObjects}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    // Sized once and not resized afterwards, because the tween callbacks keep raw pointers to its
    // elements. It has room for kObjects entries, so the scene must not hold more objects than
    // that.
    std::vector<float> speeds(kObjects, 0.0f);
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    int i = 0;
    for (SceneObject* o : engine.objects()) {
        const float f = static_cast<float>(i);
        float* speed = &speeds[static_cast<size_t>(i)];
        Tween::JumpLocal(*o, {f, 0, 1}, 2.0f, 2, 0.7f).SetEase(curve).SetLoops(-1, LoopType::Yoyo);
        Tween::Move(*o, {f, 1, 0}, 1.1f).SetLoops(-1, LoopType::Yoyo);
        Tween::RotateLocal(*o, {0, 180, 0}, 0.9f).SetLoops(-1);
        Tween::Scale(*o, 1.2f, 0.25f).SetEase(Ease::OutSine).SetLoops(-1, LoopType::Yoyo);
        Tween::PunchScale(*o, {0.5f, 0.5f, 0.5f}, 0.5f, 4, 0.5f).SetLoops(-1);
        Tween::To([speed] { return *speed; }, [speed](float v) { *speed = v; }, 10.0f, 1.3f)
            .SetLoops(-1, LoopType::Yoyo);
        Sequence::Create()
            .Append(Tween::MoveLocal(*o, {f, 2, 0}, 0.4f))
            .Append(Tween::MoveLocal(*o, {f, 0, 0}, 0.4f))
            .SetEase(curve)
            .SetLoops(-1);
        // Both of these add into the same float that the To tween above reads and writes. The
        // value itself has no meaning; it only gives the setters something to do.
        for (int k = 0; k < 2; ++k) {
            Tween::Value(0.0f, 1.0f, 0.5f + 0.1f * static_cast<float>(k), [speed](float v) {
                *speed += v;
            }).SetLoops(-1);
        }
        ++i;
    }
    // These frames run before the snapshot, so whatever starting the tweens allocates stays out of
    // the per-frame figure.
    engine.RunFrames(3);
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    // Ten per object: six single tweens, two moves inside the sequence and two Value tweens, so
    // 100 objects give 1,000. The sequence itself is not counted.
    state.counters["tweens"] = static_cast<double>(i * 10);
}
BENCHMARK(BM_FrameWith1000LiveTweens)->Unit(benchmark::kMicrosecond);

// 1,000 short tweens and delayed calls started in a frame and finished in the next one.
void BM_Start1000TweensAndFinishThem(benchmark::State& state) {
    Engine engine;
    InstallTweens(engine);
    Tween::SetCapacity(1250, 312);
    engine.SetBuildList({{"Bench", BuildObjects}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    int landed = 0;
    // One wave starts 100 × 5 jumps and as many delayed calls, 1,000 in all, then steps two frames
    // so that they can land.
    const auto wave = [&] {
        for (SceneObject* o : engine.objects()) {
            for (int k = 0; k < 5; ++k) {
                Tween::JumpLocal(*o, {0, 0, 1}, 1.0f, 1, 1.0f / 60.0f).OnComplete([&landed] {
                    ++landed;
                });
                Tween::DelayedCall(
                    0.0f, [&landed] { ++landed; }, true);
            }
        }
        engine.Step(1.0 / 60.0);
        engine.Step(1.0 / 60.0);
    };
    // One wave runs uncounted, so first-use allocations fall before the snapshot.
    wave();
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        wave();
    // The 2 matches the two steps in each wave, as the figure is given per frame and not per
    // iteration.
    ReportAllocations(state, before, "frame", 2);
    benchmark::DoNotOptimize(landed);
}
BENCHMARK(BM_Start1000TweensAndFinishThem)->Unit(benchmark::kMicrosecond);
}  // namespace
