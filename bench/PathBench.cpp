// Cost of spline paths: evaluating and projecting, a frame of followers running over path
// triggers (which must allocate nothing), and rebuilding a laid track's mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchAllocations.h"
#include "platform/Engine.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"
#include "platform/SplinePath.h"

namespace {

// A winding 40-point course, about 400 units long.
std::vector<Vec3> Course() {
    std::vector<Vec3> points;
    for (int i = 0; i < 40; ++i) {
        const float z = 10.0f * static_cast<float>(i);
        // The sway to the side repeats about every 16 points (0.4 radians a point). The height
        // takes the sine of z itself, which jumps by 10 radians a point, so neighbouring heights
        // look scattered: 0, -0.27, 0.46.
        points.push_back({8.0f * std::sin(static_cast<float>(i) * 0.4f), 0.5f * std::sin(z), z});
    }
    return points;
}

void BM_Evaluate(benchmark::State& state) {
    Engine engine;
    SplinePath& path = SceneObject::Create("Path").AddComponent<SplinePath>();
    path.SetPoints(Course());
    PathSample sample;
    double p = 0.0;
    for (auto _ : state) {
        path.Evaluate(p, sample);
        // Nothing else reads the sample, so without this the optimiser could drop the work being
        // timed.
        benchmark::DoNotOptimize(sample);
        // Sweeps the whole path instead of timing one spot: 769 steps reach 0.9997, then p returns
        // to 0 and so never passes 1.
        p = p > 0.999 ? 0.0 : p + 0.0013;
    }
}
BENCHMARK(BM_Evaluate);

void BM_Project(benchmark::State& state) {
    Engine engine;
    SplinePath& path = SceneObject::Create("Path").AddComponent<SplinePath>();
    path.SetPoints(Course());
    float z = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.Project({3.0f, 1.0f, z}));
        // 230 steps of 1.7 take z to 391, just beyond the last point at 390, before it starts
        // again.
        z = z > 390.0f ? 0.0f : z + 1.7f;
    }
}
BENCHMARK(BM_Project)->Unit(benchmark::kMicrosecond);

void BM_FrameOfFollowers(benchmark::State& state) {
    const int followers = static_cast<int>(state.range(0));
    Engine engine;
    int crossings = 0;
    engine.SetBuildList(
        {{"Bench", [&] {
              SplinePath& path = SceneObject::Create("Track").AddComponent<SplinePath>();
              path.SetPoints(Course());
              for (int i = 1; i < 20; ++i) {
                  // Nineteen triggers, from 0.05 to 0.95, leave both ends of the path free. The
                  // callback holds a reference to the local counter, which must outlive the
                  // stepping.
                  path.AddTrigger("t", i / 20.0, [&](PathFollower&) { ++crossings; });
              }
              for (int i = 0; i < followers; ++i) {
                  auto& f = SceneObject::Create("Cart").AddComponent<PathFollower>();
                  f.spline = &path;
                  // Spreads the starts evenly and below 1: six followers begin at 0, 1/6 and so on
                  // to 5/6.
                  f.startPercent = static_cast<double>(i) / followers;
                  f.follow = true;
                  // Speeds of 20 to 26 make neighbours drift apart, so their trigger crossings
                  // don't stay in step.
                  f.followSpeed = 20.0f + static_cast<float>(i % 7);
                  f.wrapMode = PathWrapMode::Loop;
              }
          }}});
    engine.LoadScene(0);
    engine.RunFrames(3);
    // Taken after loading and three frames, which keeps the allocations of scene building out of
    // the count.
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    ReportAllocations(state, before, "frame");
    state.counters["crossings/frame"] = benchmark::Counter(static_cast<double>(crossings) /
                                                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameOfFollowers)->Arg(6)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_RebuildRailTrack(benchmark::State& state) {
    Engine engine;
    SceneObject& track = SceneObject::Create("Track");
    track.AddComponent<SplinePath>().SetPoints(Course());
    PathMesh& mesh = track.AddComponent<PathMesh>();
    mesh.AddChannel(PathMeshChannel::RailTrack(static_cast<int>(state.range(0))));
    double to = 0.1;
    for (auto _ : state) {
        // Advances before the call, so the first pass clips at 0.15. The value differs from the
        // previous pass each time, and the reported time averages short and long stretches of
        // track.
        to = to >= 1.0 ? 0.1 : to + 0.05;
        mesh.SetClipTo(to);
    }
}
BENCHMARK(BM_RebuildRailTrack)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
