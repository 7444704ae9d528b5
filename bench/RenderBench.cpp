// The renderer's CPU side, headless: building the draw list and the effect geometry for a level
// with many rails. Draw calls (batches) must stay flat as rails are added.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "levels/FirstScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/render/DrawList.h"
#include "platform/render/SpriteBatch.h"

namespace {

// Rails of three team colours plus a few other looks, as a level holds them.
void BuildRails(int rails) {
    // The rails share this one mesh and three materials made once per scene, so the number of
    // different mesh and material pairs stays the same however many rails there are. A mesh or
    // material per rail would make it grow with the count and spoil the flat batch figure.
    const auto railMesh = std::make_shared<const Mesh>(MeshBuilder::Box({0.9f, 0.12f, 0.3f}));
    const auto ground = std::make_shared<const Mesh>(MeshBuilder::Plane({40, 80}));
    std::shared_ptr<Material> colours[] = {Material::Create("Blue", TeamColors::Blue),
                                           Material::Create("Red", TeamColors::Red),
                                           Material::Create("Green", TeamColors::Green)};
    for (int i = 0; i < rails; ++i) {
        SceneObject& o = SceneObject::Create("Rail");
        // Rails fill rows of 20, and the integer division picks the row: rail 45 lands at x 5, z
        // 2.
        o.SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
        o.AddComponent<MeshFilter>().SetMesh(railMesh);
        o.AddComponent<MeshRenderer>().SetSharedMaterial(colours[i % 3]);
        // One rail in ten gets a trail, so 300 rails carry 30 trails.
        if (i % 10 == 0)
            o.AddComponent<TrailRenderer>();
    }
    SceneObject& g = SceneObject::Create("Ground");
    g.AddComponent<MeshFilter>().SetMesh(ground);
    g.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create("Ground", Color::grey()));
}

void BM_DrawListForRails(benchmark::State& state) {
    const int rails = static_cast<int>(state.range(0));
    Engine engine;
    engine.SetBuildList({{"Rails", [rails] { BuildRails(rails); }}});
    engine.LoadScene(0);
    engine.RunFrames(2);
    DrawList list;
    list.Build(MeshRenderer::active(), Vec3(0, 10, -10));  // warm: capacities settle
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        list.Build(MeshRenderer::active(), Vec3(0, 10, -10));
        benchmark::DoNotOptimize(list.batchCount());
    }
    state.counters["draw calls"] = list.drawCalls();
    state.counters["objects"] = list.objectCount();
    ReportAllocations(state, before, "frame");
}
BENCHMARK(BM_DrawListForRails)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The draw list of Race3's frames from 20 s in (rails on the ground, in stacks and laid, six
// characters, three carts, the tracks, the gates): the renderer's CPU cost of instancing and of
// merging the rest into world space, the game's step left out. Allocations include the step's.
void BM_DrawListForRace3(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    ComponentRegistry registry;
    StartRace3(engine, registry, 20);
    const Vec3 eye = Camera::main() ? Camera::main()->sceneObject().position() : Vec3(0, 10, -10);
    DrawList list;
    list.Build(MeshRenderer::active(), eye);  // warm: capacities settle
    const AllocationCount before = AllocationCounter::Snapshot();
    // Frame by frame: what moved since the last frame is merged again.
    size_t rewritten = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.Step(1.0 / 60.0);
        state.ResumeTiming();
        list.Build(MeshRenderer::active(), eye);
        benchmark::DoNotOptimize(list.batchCount());
        rewritten += list.rewrittenVertices().second - list.rewrittenVertices().first;
    }
    state.counters["draw calls"] = list.drawCalls();
    state.counters["objects"] = list.objectCount();
    state.counters["rewritten vertices"] =
        static_cast<double>(rewritten) / static_cast<double>(state.iterations());
    state.counters["merged vertices"] = static_cast<double>(list.mergedVertices().size());
    ReportAllocations(state, before, "frame");
    FirstScene::startScene.reset();
    Log::SetQuiet(false);
}
BENCHMARK(BM_DrawListForRace3)->Iterations(1200)->Unit(benchmark::kMicrosecond);

void BM_TrailGeometry(benchmark::State& state) {
    const int rails = static_cast<int>(state.range(0));
    Engine engine;
    engine.SetBuildList({{"Rails", [rails] { BuildRails(rails); }}});
    engine.LoadScene(0);
    // Trails need movement to lay points.
    for (int f = 0; f < 30; ++f) {
        for (TrailRenderer* t : TrailRenderer::active()) {
            t->sceneObject().Translate({0.2f, 0, 0}, Space::World);
        }
        engine.RunFrames(1);
    }
    SpriteBatch batch;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        batch.Clear();
        for (const TrailRenderer* t : TrailRenderer::active())
            batch.AddTrail(*t, Vec3(0, 10, -10));
        benchmark::DoNotOptimize(batch.triangleCount());
    }
    state.counters["triangles"] = batch.triangleCount();
    ReportAllocations(state, before, "frame");
}
BENCHMARK(BM_TrailGeometry)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
