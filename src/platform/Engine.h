#pragma once
// The engine: owns the scene objects, runs the game loop and the component lifecycle
// (platform/SceneGraph.h), the clocks and the routines (platform/Time.h), and the services that
// backends plug in (physics, input, tweens, rendering).
//
// One frame (Step), in this order:
//   1. time advances by the frame time;
//   2. a pending scene load happens: the old scene's components are disabled, then destroyed
//      (objects kept across loads stay); the new scene is built and its components created and
//      enabled;
//   3. first-run hooks of every component that has not had one;
//   4. physics steps of 0.02 s as many times as the accumulated game time asks: physics-step
//      hooks, then each service's simulation (which delivers trigger and contact hooks);
//   5. input poll (services);
//   6. frame steps;
//   7. routines waiting for a frame, for seconds or for a condition;
//   8. tweens and delayed calls (services);
//   9. late frame steps;
//  10. rendering (services);
//  11. routines waiting for the end of the frame;
//  12. deferred destruction.
//
// Only one Engine exists at a time; the static facades (Time, SceneManager, Destroy, ...) talk to
// it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/SceneGraph.h"
#include "platform/StepList.h"
#include "platform/Time.h"

// A service plugged into the game loop. Each hook runs in its phase, in the order services were
// added.
class EngineService {
public:
    virtual ~EngineService() = default;
    // Phase 4, after the physics-step hooks of one fixed step.
    virtual void PhysicsSimulate(float /*fixedDeltaTime*/) {}
    // Phase 5.
    virtual void InputPoll() {}
    // Phase 8.
    virtual void AdvanceTweens() {}
    // Phase 10.
    virtual void Render() {}
    // After a new scene has been built and created (phase 2).
    virtual void SceneLoaded(int /*buildIndex*/) {}
};

// A scene of the build list; `build` creates its objects (SceneObject::Create, Instantiate...).
struct SceneEntry {
    std::string name;
    std::function<void()> build;
};

struct EngineConfig {
    double fixedDeltaTime = 0.02;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t randomSeed = 1;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // --- build list
    void SetBuildList(std::vector<SceneEntry> scenes);
    const std::vector<SceneEntry>& buildList() const { return _buildList; }
    // The build index of the scene named `name` (exactly), or -1.
    int BuildIndexOf(std::string_view name) const;
    // Requests a scene for the next frame boundary.
    void LoadScene(int buildIndex);
    int activeSceneIndex() const { return _activeScene; }

    // --- the loop
    // Runs one frame that took `realSeconds` of real time.
    void Step(double realSeconds);
    // Runs `frames` frames of `frameSeconds` each (the headless clock).
    void RunFrames(int frames, double frameSeconds = 1.0 / 60.0);

    // --- services
    template <class T, class... Args>
    T& AddService(Args&&... args);
    template <class T>
    T* GetService() const;

    // --- clocks (Time reads the same values)
    double time() const { return _clocks.time; }
    double realTime() const { return _clocks.realTime; }
    float deltaTime() const { return _clocks.deltaTime; }
    float unscaledDeltaTime() const { return _clocks.unscaledDeltaTime; }
    float timeScale() const { return _clocks.timeScale; }
    void SetTimeScale(float s) { _clocks.timeScale = s < 0.0f ? 0.0f : s; }
    double fixedDeltaTime() const { return _clocks.fixedDeltaTime; }
    float maximumDeltaTime() const { return _clocks.maximumDeltaTime; }
    void SetMaximumDeltaTime(float s) { _clocks.maximumDeltaTime = s; }
    int frameCount() const { return _clocks.frameCount; }
    int targetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

    // --- objects (the free functions of SceneGraph.h forward here)
    SceneObject& CreateObject(std::string name, SceneObject* parent, bool isTemplate);
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent,
                             bool worldPositionStays);
    void Destroy(Object* object);
    void KeepAcrossLoads(SceneObject& object);
    const std::vector<SceneObject*>& objects() const { return _objects; }
    // Objects waiting for their end-of-frame destruction still count here; for tests.
    size_t objectCountIncludingPending() const { return _objects.size(); }
    // Components that take each kind of step (Component::k...StepHook); for tests.
    size_t stepperCount(unsigned hook) const;

    // --- component lifecycle (called by SceneObject and Component)
    void OnComponentAdded(Component& c);
    void OnActiveChanged(SceneObject& root);
    void OnComponentEnabledChanged(Component& c);

    // --- routines
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    size_t runningRoutineCount() const;
    unsigned long long endOfFrameEpoch() const { return _endOfFrameEpoch; }

private:
    struct RoutineSlot {
        unsigned long long id;
        Routine::Handle root;
        Component* owner;
        bool stopped;
        bool running;
    };

    void DoSceneLoad();
    void UnloadScene();
    void RunFirstRuns();
    void RunPhysics(double scaledSeconds);
    template <class Hook>
    void RunStepPass(StepList& list, Hook hook);
    // Calls `each` with every step list whose hook the component's type overrides.
    template <class Each>
    void ForStepListsOf(const Component& c, Each each);
    void JoinStepLists(Component& c);
    void LeaveStepLists(Component& c);
    // OnCreated and OnDestroyed, with the room the step lists keep for the component.
    void RunCreated(Component& c);
    void RunDestroyed(Component& c);
    void ResumeRoutines(bool endOfFrame);
    void ResumeSlot(size_t index);
    void CompactRoutines();
    void DestroyPending();
    void Awaken(SceneObject& object);
    void Sleep(SceneObject& object);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void FinalizeObject(SceneObject& object);
    void EraseDeadObjects();
    void TearDown(std::vector<SceneObject*>& objects);
    void CopyInto(const SceneObject& original, SceneObject& copy, ObjectRemap& remap);
    // A build or a copy queues the hooks of what it adds and runs them when it ends. Each batch
    // runs only what it queued: a copy made from a hook of an outer batch runs its own hooks
    // inside the copy call, and the outer batch goes on afterwards in its own order.
    void BeginSuspend();
    void EndSuspend();

    EngineConfig _config;
    std::vector<SceneEntry> _buildList;
    int _activeScene = -1;
    int _pendingScene = -1;
    int _buildingScene = -1;

    std::vector<SceneObject*> _objects;    // owned; scene objects and kept ones, creation order
    std::vector<SceneObject*> _templates;  // owned; never run
    std::vector<Object*> _destroyQueue;
    std::vector<Object*> _destroyBatch;  // kept for its capacity
    std::vector<Ref<Component>> _firstRunQueue;
    std::vector<Component*> _awakeQueue;  // added while the lifecycle was suspended
    std::vector<size_t> _awakeMarks;      // where each open batch's entries begin
    int _suspendLifecycle = 0;
    bool _objectsErased = false;

    // Per-hook update lists: only components that override a step hook are visited for it.
    StepList _physicsSteps{0};
    StepList _frameSteps{1};
    StepList _lateSteps{2};
    std::uint64_t _nextObjectOrder = 1;

    std::vector<RoutineSlot> _routines;
    unsigned long long _nextRoutineId = 1;
    unsigned long long _endOfFrameEpoch = 1;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> _services;

    FrameClocks _clocks;
    double _fixedAccumulator = 0.0;
    float _frameDeltaTime = 0.0f;  // deltaTime outside physics steps
    int _targetFrameRate = -1;
};

template <class T, class... Args>
T& Engine::AddService(Args&&... args) {
    auto service = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *service;
    _services.emplace_back(std::type_index(typeid(T)), std::move(service));
    return ref;
}

template <class T>
T* Engine::GetService() const {
    for (const auto& [type, service] : _services) {
        if (type == std::type_index(typeid(T)))
            return static_cast<T*>(service.get());
    }
    for (const auto& entry : _services) {
        if (T* t = dynamic_cast<T*>(entry.second.get()))
            return t;
    }
    return nullptr;
}
