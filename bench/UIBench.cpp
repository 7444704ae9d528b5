// Cost of the user-interface model in a frame: laying out a HUD-sized canvas and answering the
// input side's "is this touch over the UI" for one pointer.
#include <benchmark/benchmark.h>

#include "BenchAllocations.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace {
void BM_FrameOfHudLayoutAndRaycast(benchmark::State& state) {
    // The argument is 20 or 100 elements. Each one makes two objects, an image and its child
    // label, so 100 elements build 201 objects with the canvas.
    const int elements = static_cast<int>(state.range(0));
    Engine engine;
    InstallUI(engine);
    // The build function runs later, inside LoadScene, so it takes the element count by value.
    engine.SetBuildList({{"Hud", [elements] {
                              SceneObject& canvas = SceneObject::Create("Canvas");
                              canvas.AddComponent<Canvas>().scaleMode =
                                  CanvasScaleMode::ScaleWithScreenSize;
                              for (int i = 0; i < elements; ++i) {
                                  SceneObject& o = SceneObject::Create("Element", &canvas);
                                  RectTransform& rt = o.AddComponent<RectTransform>();
                                  rt.SetAnchors({0.1f, 0.1f}, {0.1f, 0.1f});
                                  // Elements stand 10 units apart in one row, so their rectangles
                                  // differ and the last of 100 sits at 990.
                                  rt.SetAnchoredPosition({10.0f * static_cast<float>(i), 0});
                                  o.AddComponent<Image>();
                                  SceneObject& label = SceneObject::Create("Label", &o);
                                  label.AddComponent<Text>().text = "Level 1";
                              }
                          }}});
    engine.LoadScene(0);
    // Three frames settle the new scene before the snapshot, which keeps building costs out of the
    // allocation count.
    engine.RunFrames(3);
    const AllocationCount before = AllocationCounter::Snapshot();
    bool over = false;
    for (auto _ : state) {
        engine.Step(1.0 / 60.0);
        // Folding each answer into one flag, handed to DoNotOptimize after the loop, keeps the
        // query from being optimized away. The final flag tells only whether the number of hits
        // was odd.
        over ^= UI::IsPointerOverUIElement(Vec2{270, 480});
    }
    benchmark::DoNotOptimize(over);
    ReportAllocations(state, before, "frame");
}
BENCHMARK(BM_FrameOfHudLayoutAndRaycast)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
}  // namespace
