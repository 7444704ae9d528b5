// Six characters (two per team, the gathering parts of the crew prefabs) walking circles through
// their yards among 300 rail spots and gathering what they touch: character controller moves, rail
// contacts, stacks growing rail by rail. A stack of ten is handed back (the rails reset into their
// pools and their spots refill), so gathering goes on for ever. The cost of one frame, and its heap
// allocations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchGame.h"
#include "crew/RailGatherer.h"
#include "game/GameComponentTypes.h"
#include "game/GameDataManager.h"
#include "platform/CharacterController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PlatformSetup.h"
#include "platform/bullet/PhysicsWorld.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/RailSpawner.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Walks its character round a circle through the yard, as a joystick held in a turning
// direction would, and hands a full stack back.
class YardWalker : public Component {
    TL_COMPONENT(YardWalker)
    Vec3 centre;
    float radius = 4.0f;
    float speed = 5.0f;
    float angle = 0.0f;
    int handBackAt = 10;
    int handedBack = 0;

protected:
    void OnFrameStep() override {
        angle += speed / radius * Time::deltaTime();
        const Vec3 target = centre + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius;
        Vec3 to = target - sceneObject().position();
        to.y = 0.0f;
        if (to.magnitude() > 0.01f) {
            sceneObject().SetForward(to.normalized());
            GetComponent<CharacterController>()->SimpleMove(to.normalized() * speed);
        }
        RailGatherer* gatherer = GetComponent<RailGatherer>();
        if (gatherer->StackSize() >= handBackAt) {
            gatherer->DecreaseStackByAmount(gatherer->StackSize());
            ++handedBack;
        }
    }
};

class GatherYard {
public:
    explicit GatherYard(bool walking) : _walking(walking) {
        content = &InstallBenchGame(engine, registry).content;
        engine.SetBuildList({{"Yard", [this] { Build(); }}});
        engine.LoadScene(0);
        // Rails down and asleep, every stack cycling.
        engine.RunFrames(20 * 60, kFrame);
    }

    SceneObject& Prefab(const std::string& file) {
        std::vector<ContentError> errors;
        return *content->Prefab(file, errors);
    }

    void Build() {
        SceneObject& tuning = SceneObject::Create("Tuning");
        tuning.AddComponent<GameDataManager>();
        Instantiate(Prefab("prefabs/rails/railManagers.json"));
        SceneObject& ground = SceneObject::Create("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.SetLayer(*content->LayerByName("Ground"));
        ground.AddComponent<BoxCollider>().SetSize({120, 1, 60});
        struct Team {
            TeamColor color;
            const char* spot;
            float x;
        };
        const Team teams[] = {{TeamColor::Red, "prefabs/rails/spots/red1.json", -30.0f},
                              {TeamColor::Blue, "prefabs/rails/spots/blue1.json", 0.0f},
                              {TeamColor::Green, "prefabs/rails/spots/green1.json", 30.0f}};
        for (const Team& team : teams) {
            // 100 spots a yard, 10 x 10, 1.6 m apart.
            const SceneObject& spot = Prefab(team.spot);
            for (int row = 0; row < 10; ++row) {
                for (int column = 0; column < 10; ++column)
                    Instantiate(spot, {team.x - 7.2f + 1.6f * column, 0.3f, -7.2f + 1.6f * row},
                                Quat::identity());
            }
            for (int i = 0; i < 2; ++i) {
                // The gathering parts of a character: its controller, its trigger, its body and
                // the holder on its back (the animated figure is measured elsewhere).
                SceneObject& body = SceneObject::Create(i == 0 ? "Miner" : "FootBoy");
                body.SetTag("AI");
                body.SetPosition({team.x + (i == 0 ? 5.0f : -2.0f), 0, 0});
                CharacterController& controller = body.AddComponent<CharacterController>();
                controller.SetRadius(0.4f);
                controller.SetHeight(1.9f);
                controller.SetCenter({0, 0.95f, 0});
                CapsuleCollider& trigger = body.AddComponent<CapsuleCollider>();
                trigger.SetIsTrigger(true);
                trigger.SetRadius(0.5f);
                trigger.SetHeight(1.9f);
                trigger.SetCenter({0, 0.95f, 0});
                body.AddComponent<Rigidbody>().SetIsKinematic(true);
                SceneObject& stack = SceneObject::Create("RailStack");
                stack.SetParent(&body, false);
                stack.SetLocalPosition({0, 1.2f, -0.4f});
                RailGatherer& gatherer = body.AddComponent<RailGatherer>();
                gatherer.teamColor = team.color;
                gatherer.isFootBoy = i == 1;
                gatherer.railsParent = &stack;
                gatherer.ease = AnimationCurve::Linear(0, 0, 1, 1);
                YardWalker& walker = body.AddComponent<YardWalker>();
                walker.centre = Vec3(team.x, 0, 0);
                walker.radius = i == 0 ? 5.0f : 2.5f;
                walker.angle = i == 0 ? 0.0f : 3.1f;
                walker.speed = _walking ? 5.0f : 0.0f;
                walkers.push_back(&walker);
            }
        }
    }

    int HandedBack() const {
        int n = 0;
        for (const YardWalker* w : walkers)
            n += w->handedBack;
        return n;
    }

    Engine engine;
    ComponentRegistry registry;
    ContentLibrary* content = nullptr;
    std::vector<YardWalker*> walkers;

private:
    bool _walking = true;
};

void BM_SixCharactersGatheringAmong300Rails(benchmark::State& state) {
    Log::SetQuiet(true);
    GatherYard yard(state.range(0) != 0);
    const int handedBefore = yard.HandedBack();
    const AllocationCount before = AllocationCounter::Snapshot();
    const std::size_t bulletBefore = PhysicsWorld::backendAllocationCount();
    for (auto _ : state)
        yard.engine.Step(kFrame);
    ReportAllocations(state, before, "frame");
    ReportBulletAllocations(state, bulletBefore, "frame");
    state.counters["stacksHandedBack/s"] =
        benchmark::Counter(static_cast<double>(yard.HandedBack() - handedBefore) /
                           (static_cast<double>(state.iterations()) * kFrame));
    int sleeping = 0, bodies = 0, simulated = 0;
    for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) {
        ++bodies;
        sleeping += rb->IsSleeping() ? 1 : 0;
        simulated += !rb->isKinematic() && !rb->IsSleeping() ? 1 : 0;
    }
    state.counters["bodies"] = benchmark::Counter(bodies);
    state.counters["bodiesAsleep"] = benchmark::Counter(sleeping);
    state.counters["bodiesSimulated"] = benchmark::Counter(simulated);
    state.counters["parked"] =
        benchmark::Counter(yard.engine.GetService<PhysicsWorld>()->parkedCount());
    state.counters["spots"] =
        benchmark::Counter(static_cast<double>(FindObjectsOfType<RailSpawner>().size()));
}
// Argument: 1, the characters walk and gather; 0, they stand (the yard's cost without them).
BENCHMARK(BM_SixCharactersGatheringAmong300Rails)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
