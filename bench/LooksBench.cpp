// Cost of a frame of the game's looks: six characters of the shipped prefabs animated by their
// animators and joint poses, and the race's camera rig following one of them; once with every
// character in a looping state, once with a state change (and its blend) every few frames.
// Neither may allocate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "crew/AnimationsHandler.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/VirtualCamera.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {

// The six characters side by side and the camera rig framing the first one.
struct LooksStage {
    Engine engine;
    ComponentRegistry registry;
    std::vector<AnimationsHandler*> characters;
    SceneObject* followed = nullptr;

    LooksStage() {
        Log::SetQuiet(true);
        ContentLibrary& content = InstallBenchGame(engine, registry).content;
        engine.SetBuildList(
            {{"Looks", [this, &content] {
                  std::vector<ContentError> errors;
                  const char* prefabs[] = {"prefabs/crew/miner.json", "prefabs/crew/footboy.json"};
                  for (int i = 0; i < 6; ++i) {
                      SceneObject& c =
                          Instantiate(*content.Prefab(prefabs[i % 2], errors),
                                      Vec3(1.5f * static_cast<float>(i), 0, 0), Quat());
                      characters.push_back(c.GetComponent<AnimationsHandler>());
                  }
                  followed = &characters[0]->sceneObject();
                  SceneObject& rig =
                      Instantiate(*content.Prefab("prefabs/camera-rig.json", errors));
                  auto* camera = rig.Find("DefaultCam")->GetComponent<VirtualCamera>();
                  camera->follow = followed;
                  camera->lookAt = followed;
              }}});
        engine.LoadScene(0);
        engine.RunFrames(3);
        for (AnimationsHandler* c : characters)
            c->ToRun();
        engine.RunFrames(30);
    }
    ~LooksStage() { Log::SetQuiet(false); }
};

void BM_SixAnimatedCharactersAndTheCameraRig(benchmark::State& state) {
    LooksStage stage;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        stage.followed->Translate({0, 0, 0.05f});  // the camera has someone to follow
        stage.engine.Step(1.0 / 60.0);
    }
    ReportAllocations(state, before, "frame");
}
BENCHMARK(BM_SixAnimatedCharactersAndTheCameraRig)->Unit(benchmark::kMicrosecond);

void BM_SixCharactersChangingStates(benchmark::State& state) {
    LooksStage stage;
    void (AnimationsHandler::*changes[])() = {
        &AnimationsHandler::ToJump,     &AnimationsHandler::ToThrowRail,
        &AnimationsHandler::ToRun,      &AnimationsHandler::ToFallDownBackwards,
        &AnimationsHandler::ToCartPush, &AnimationsHandler::ToIdle};
    int frame = 0;
    const AllocationCount before = AllocationCounter::Snapshot();
    for (auto _ : state) {
        // Every 5 frames the next character takes the next state, so blends always run.
        if (++frame % 5 == 0) {
            AnimationsHandler* c = stage.characters[static_cast<size_t>(frame / 5 % 6)];
            (c->*changes[frame / 30 % 6])();
        }
        stage.followed->Translate({0, 0, 0.05f});
        stage.engine.Step(1.0 / 60.0);
    }
    ReportAllocations(state, before, "frame");
}
BENCHMARK(BM_SixCharactersChangingStates)->Unit(benchmark::kMicrosecond);

}  // namespace
