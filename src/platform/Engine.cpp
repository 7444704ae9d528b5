// The game loop and the component lifecycle.
#include "platform/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/Random.h"

namespace {
Engine* g_current = nullptr;
// Slack for comparing summed times: ten additions of 0.1 give 0.9999999999999999 in a double,
// which still has to count as having reached 1.0.
constexpr double kTimeEpsilon = 1e-9;

// Calls fn on a parent before its children, depth first. The child count is read again at each
// turn, so children that fn appends are visited too.
template <class Fn>
void ForSubtree(SceneObject& root, Fn&& fn) {
    fn(root);
    const auto& children = root.children();
    for (size_t i = 0; i < children.size(); ++i)
        ForSubtree(*children[i], fn);
}
}  // namespace

Engine::Engine(EngineConfig config) : _config(config) {
    if (g_current != nullptr)
        throw std::logic_error("only one Engine may exist at a time");
    g_current = this;
    _clocks.fixedDeltaTime = config.fixedDeltaTime;
    _clocks.maximumDeltaTime = config.maximumDeltaTime;
    // Time reads this engine's clocks through the pointer from here on; the destructor points it
    // back at kNoEngine, so that it does not outlive them.
    Time::detail::clocks = &_clocks;
    Random::InitState(config.randomSeed);
    _objects.reserve(1024);
    _firstRunQueue.reserve(256);
    _awakeQueue.reserve(256);
    _awakeMarks.reserve(16);
    _routines.reserve(256);
}

Engine::~Engine() {
    // Components unsubscribe from process-wide things (the event bus) when disabled, so every
    // live component is disabled and destroyed before the engine goes.
    std::vector<SceneObject*> roots;
    for (SceneObject* o : _objects) {
        if (o->parent() == nullptr)
            roots.push_back(o);
    }
    TearDown(roots);
    std::vector<SceneObject*> templateRoots;
    for (SceneObject* o : _templates) {
        if (o->parent() == nullptr)
            templateRoots.push_back(o);
    }
    TearDown(templateRoots);
    for (RoutineSlot& slot : _routines) {
        if (slot.root)
            slot.root.destroy();
    }
    _routines.clear();
    _services.clear();
    Time::detail::clocks = &Time::detail::kNoEngine;
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (g_current == nullptr)
        throw std::logic_error("no Engine is running");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

// --- build list and scene loading

void Engine::SetBuildList(std::vector<SceneEntry> scenes) {
    _buildList = std::move(scenes);
}

int Engine::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < _buildList.size(); ++i) {
        if (_buildList[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Only notes the request; the next Step carries it out, ahead of the first runs. A later valid
// request in the same frame replaces an earlier one, and an invalid index leaves a pending request
// as it was.
void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildList.size())) {
        Log::Errorf("Scene with build index {} is not in the build list ({} scenes)", buildIndex,
                    _buildList.size());
        return;
    }
    _pendingScene = buildIndex;
}

void Engine::DoSceneLoad() {
    const int index = _pendingScene;
    // Cleared before building, so that a LoadScene called by the build function stays pending for
    // the next frame.
    _pendingScene = -1;
    UnloadScene();
    _activeScene = index;
    _buildingScene = index;
    BeginSuspend();
    try {
        if (_buildList[static_cast<size_t>(index)].build)
            _buildList[static_cast<size_t>(index)].build();
    } catch (...) {
        // A build that throws still has to close its suspension, or components added later would
        // not be woken. What it had added so far gets its hooks here, and the services hear no
        // SceneLoaded.
        _buildingScene = -1;
        EndSuspend();
        throw;
    }
    _buildingScene = -1;
    EndSuspend();
    for (auto& entry : _services)
        entry.second->SceneLoaded(index);
}

void Engine::UnloadScene() {
    for (SceneObject* o : _objects) {
        if (o->parent() == nullptr && o->sceneBuildIndex() >= 0)
            Destroy(o);
    }
    DestroyPending();
}

// --- the loop

void Engine::Step(double realSeconds) {
    if (realSeconds < 0.0)
        realSeconds = 0.0;
    ++_clocks.frameCount;
    _clocks.unscaledDeltaTime = static_cast<float>(realSeconds);
    _clocks.realTime += realSeconds;
    // The fixed steps count from the double frame time: a float one falls short of 0.02 and
    // would drop a step every few frames at 50 frames per second.
    const double scaledSeconds =
        std::min(realSeconds, static_cast<double>(_clocks.maximumDeltaTime)) * _clocks.timeScale;
    // The cap applies before the time scale: with a maximum of 0.1 and a scale of 0.5, a frame of
    // 0.5 real seconds advances game time by 0.05, while realTime has grown by the full 0.5.
    _frameDeltaTime = static_cast<float>(scaledSeconds);
    _clocks.deltaTime = _frameDeltaTime;
    _clocks.time += scaledSeconds;

    if (_pendingScene >= 0)
        DoSceneLoad();
    RunFirstRuns();
    RunPhysics(scaledSeconds);
    for (auto& entry : _services)
        entry.second->InputPoll();
    RunStepPass(_frameSteps, [](Component* c) { c->OnFrameStep(); });
    // Routines resume after the frame steps, so they see this frame's changes, and before the
    // tweens and late steps. Those waiting for the end of the frame resume in the second call,
    // after rendering.
    ResumeRoutines(false);
    for (auto& entry : _services)
        entry.second->AdvanceTweens();
    RunStepPass(_lateSteps, [](Component* c) { c->OnLateFrameStep(); });
    for (auto& entry : _services)
        entry.second->Render();
    ResumeRoutines(true);
    DestroyPending();
}

void Engine::RunFrames(int frames, double frameSeconds) {
    for (int i = 0; i < frames; ++i)
        Step(frameSeconds);
}

void Engine::RunFirstRuns() {
    // Index loop: a first run may enable further components, which join this same pass.
    for (size_t i = 0; i < _firstRunQueue.size(); ++i) {
        Component* c = _firstRunQueue[i].get();
        if (c == nullptr)
            continue;
        c->_queuedFirstRun = false;
        if (c->_started || !c->_live)
            continue;  // a disabled one is queued again when enabled
        c->_started = true;
        c->OnFirstRun();
        // Joining waits until here so that step hooks do not run ahead of OnFirstRun; the frame
        // and late passes of this same Step already include the component. If the hook disabled
        // it, EnableComponent joins it later, as _started is set.
        if (c->_live && c->alive())
            JoinStepLists(*c);
    }
    _firstRunQueue.clear();
}

// Spends game time in whole fixed steps and carries the rest over: with steps of 0.02, a saved
// 0.01 plus a frame of 0.04 runs two steps and leaves 0.01. A short frame may run none.
void Engine::RunPhysics(double scaledSeconds) {
    _fixedAccumulator += scaledSeconds;
    const double fixed = _clocks.fixedDeltaTime;
    while (_fixedAccumulator + kTimeEpsilon >= fixed) {
        _fixedAccumulator -= fixed;
        _clocks.deltaTime = static_cast<float>(fixed);
        // Physics hooks read the fixed step as deltaTime; the destructor puts the frame's value
        // back at the end of each turn, also when a hook throws.
        struct RestoreFrameDelta {
            FrameClocks& clocks;
            float frameDelta;
            ~RestoreFrameDelta() { clocks.deltaTime = frameDelta; }
        } restore{_clocks, _frameDeltaTime};
        RunStepPass(_physicsSteps, [](Component* c) { c->OnPhysicsStep(); });
        for (auto& entry : _services)
            entry.second->PhysicsSimulate(static_cast<float>(fixed));
    }
}

template <class Hook>
void Engine::RunStepPass(StepList& list, Hook hook) {
    // Components that join during the pass step from the next pass on; those that leave are
    // skipped from the moment they leave (platform/StepList.h).
    list.Settle();
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* c = list.at(i))
            hook(c);
    }
}

template <class Each>
void Engine::ForStepListsOf(const Component& c, Each each) {
    if ((c._stepHooks & Component::kPhysicsStepHook) != 0)
        each(_physicsSteps);
    if ((c._stepHooks & Component::kFrameStepHook) != 0)
        each(_frameSteps);
    if ((c._stepHooks & Component::kLateFrameStepHook) != 0)
        each(_lateSteps);
}

void Engine::JoinStepLists(Component& c) {
    ForStepListsOf(c, [&c](StepList& list) { list.Join(c); });
}

// The flag is set before the hook, so if OnCreated switches its object off and on, Awaken does not
// create the component twice. Expect is matched by Forget in RunDestroyed, on the lists that
// _stepHooks selects.
void Engine::RunCreated(Component& c) {
    c._created = true;
    ForStepListsOf(c, [](StepList& list) { list.Expect(); });
    c.OnCreated();
}

void Engine::RunDestroyed(Component& c) {
    c._created = false;
    ForStepListsOf(c, [](StepList& list) { list.Forget(); });
    c.OnDestroyed();
}

void Engine::LeaveStepLists(Component& c) {
    _physicsSteps.Leave(c);
    _frameSteps.Leave(c);
    _lateSteps.Leave(c);
}

size_t Engine::stepperCount(unsigned hook) const {
    switch (hook) {
        case Component::kPhysicsStepHook:
            return _physicsSteps.memberCount();
        case Component::kFrameStepHook:
            return _frameSteps.memberCount();
        case Component::kLateFrameStepHook:
            return _lateSteps.memberCount();
        default:
            return 0;
    }
}

// --- objects

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent, bool isTemplate) {
    if (parent != nullptr)
        isTemplate = parent->isTemplate();
    const int scene = isTemplate ? -1 : (_buildingScene >= 0 ? _buildingScene : _activeScene);
    auto* object = new SceneObject(std::move(name), scene, isTemplate);
    object->_creationOrder = _nextObjectOrder++;
    (isTemplate ? _templates : _objects).push_back(object);
    if (parent != nullptr)
        object->SetParent(parent, false);
    return *object;
}

// The remap collects an original-to-copy pair for each object and component copied, for
// Instantiate to use once the tree is complete. Components and children already marked destroyed
// are left out and get no pair.
void Engine::CopyInto(const SceneObject& original, SceneObject& copy, ObjectRemap& remap) {
    remap.Add(&original, &copy);
    copy._tag = original._tag;
    copy._layer = original._layer;
    copy.SetLocalPosition(original._localPosition);
    copy.SetLocalRotation(original._localRotation);
    copy.SetLocalScale(original._localScale);
    copy._activeSelf = original._activeSelf;
    copy.RefreshActiveInHierarchy();
    for (const auto& component : original._components) {
        if (!component->alive())
            continue;
        Component& clone = copy.AddComponent(component->Clone());
        remap.Add(component.get(), &clone);
    }
    for (const SceneObject* child : original._children) {
        if (!child->alive())
            continue;
        SceneObject& childCopy = CreateObject(child->_name, &copy, copy._isTemplate);
        CopyInto(*child, childCopy, remap);
    }
}

// References are remapped in a second pass, since a component may point to an object that is
// copied after it. The parent is attached only after that, so copying an object under itself does
// not add the copy to the child list being walked. Unless an outer build or copy is still open,
// EndSuspend then runs the hooks on the finished, attached copy.
SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent,
                                 bool worldPositionStays) {
    BeginSuspend();
    const bool asTemplate = parent != nullptr && parent->isTemplate();
    SceneObject& copy = CreateObject(original._name, nullptr, asTemplate);
    ObjectRemap remap;
    CopyInto(original, copy, remap);
    ForSubtree(copy, [&](SceneObject& o) {
        for (const auto& c : o._components) {
            c->RemapFieldReferences(remap);
            c->RemapReferences(remap);
        }
    });
    if (parent != nullptr)
        copy.SetParent(parent, worldPositionStays);
    EndSuspend();
    return copy;
}

// Works on the whole tree from the root, whichever object of it is given, because UnloadScene
// judges a tree by its root's index.
void Engine::KeepAcrossLoads(SceneObject& object) {
    if (object.isTemplate())
        return;
    ForSubtree(object.root(), [](SceneObject& o) { o._sceneIndex = -1; });
}

// Works in two stages: the target is marked dead, leaves the step lists and loses its routines
// now, while its hooks and the freeing wait for DestroyPending. A second call for the same target
// returns early, so it is queued once. For a scene object the whole subtree is marked but only its
// top is queued.
void Engine::Destroy(Object* object) {
    if (object == nullptr || !object->alive())
        return;
    if (auto* so = dynamic_cast<SceneObject*>(object)) {
        ForSubtree(*so, [this](SceneObject& o) {
            o.MarkDestroyed();
            o._destroyQueued = true;
            o.StructureChanged();
            for (const auto& c : o._components) {
                c->MarkDestroyed();
                LeaveStepLists(*c);
                StopRoutinesOf(*c);
            }
        });
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        c->MarkDestroyed();
        c->_destroyQueued = true;
        LeaveStepLists(*c);
        StopRoutinesOf(*c);
        if (c->_owner != nullptr)
            c->_owner->StructureChanged();
    } else {
        return;
    }
    _destroyQueue.push_back(object);
}

void Engine::DestroyPending() {
    // Disable everything in the batch, then destroy, then free: a component's OnDisabled may
    // still talk to another one that goes in the same batch. Hooks may destroy more; those form
    // the next batch.
    while (!_destroyQueue.empty()) {
        std::vector<Object*>& batch = _destroyBatch;
        // The swap empties the queue that hooks push to, so the batch being walked does not
        // change, and both vectors keep their capacity for later.
        batch.swap(_destroyQueue);
        for (Object* o : batch) {
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                ForSubtree(*so, [&](SceneObject& x) { Sleep(x); });
            } else {
                DisableComponent(*static_cast<Component*>(o));
            }
        }
        for (Object* o : batch) {
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                ForSubtree(*so, [&](SceneObject& x) {
                    for (size_t i = 0; i < x._components.size(); ++i) {
                        Component* c = x._components[i].get();
                        // RunDestroyed clears _created, so a component queued on its own and
                        // reached again through its object gets OnDestroyed once; one that was
                        // never created gets none.
                        if (c->_created)
                            RunDestroyed(*c);
                    }
                });
            } else {
                auto* c = static_cast<Component*>(o);
                if (c->_created)
                    RunDestroyed(*c);
            }
        }
        for (Object* o : batch) {
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                FinalizeObject(*so);
            } else {
                auto* c = static_cast<Component*>(o);
                // Its object may have gone in the same batch, taking the component with it.
                if (c->_owner == nullptr)
                    continue;
                auto& list = c->_owner->_components;
                auto it =
                    std::find_if(list.begin(), list.end(),
                                 [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
                if (it != list.end())
                    list.erase(it);
            }
        }
        batch.clear();
    }
    if (_objectsErased)
        EraseDeadObjects();
    CompactRoutines();
}

void Engine::FinalizeObject(SceneObject& object) {
    if (object._parent != nullptr) {
        auto& siblings = object._parent->_children;
        auto it = std::find(siblings.begin(), siblings.end(), &object);
        if (it != siblings.end())
            siblings.erase(it);
        object._parent = nullptr;
    }
    // Later entries of the batch may be components of this subtree: detach them so they are
    // recognised as gone.
    ForSubtree(object, [](SceneObject& x) {
        for (const auto& c : x._components)
            c->_owner = nullptr;
    });
    // Freed in EraseDeadObjects, in one pass over the object lists for the whole batch.
    ForSubtree(object, [](SceneObject& x) { x._freeQueued = true; });
    _objectsErased = true;
}

void Engine::EraseDeadObjects() {
    auto freeMarked = [](std::vector<SceneObject*>& list) {
        auto dead = std::stable_partition(list.begin(), list.end(),
                                          [](const SceneObject* o) { return !o->_freeQueued; });
        // Links are cleared on the whole dead group before the first delete, so no object still
        // points to one already freed when its own turn comes. The stable partition keeps the
        // survivors in their order.
        for (auto it = dead; it != list.end(); ++it) {
            (*it)->_children.clear();
            (*it)->_parent = nullptr;
        }
        for (auto it = dead; it != list.end(); ++it)
            delete *it;
        list.erase(dead, list.end());
    };
    freeMarked(_objects);
    freeMarked(_templates);
    _objectsErased = false;
}

void Engine::TearDown(std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots)
        Destroy(r);
    DestroyPending();
}

// --- lifecycle

void Engine::Awaken(SceneObject& object) {
    if (object._isTemplate)
        return;
    // A hook may add components, switch the object off or destroy it, so size and state are read
    // afresh at each turn. OnCreated runs even for a component that is not enabled; OnEnabled does
    // not.
    for (size_t i = 0; i < object._components.size(); ++i) {
        if (!object.alive() || !object._activeInHierarchy)
            return;
        Component* c = object._components[i].get();
        if (!c->alive())
            continue;
        if (!c->_created) {
            RunCreated(*c);
        }
        if (c->alive() && c->_enabled && !c->_live && object._activeInHierarchy)
            EnableComponent(*c);
    }
}

void Engine::Sleep(SceneObject& object) {
    for (size_t i = 0; i < object._components.size(); ++i)
        DisableComponent(*object._components[i]);
}

// _live is set before the hook, so OnEnabled can disable the component again and the checks after
// it notice. A component that has had its first run joins the step lists at once; a new one is
// queued, and RunFirstRuns joins it.
void Engine::EnableComponent(Component& c) {
    c._live = true;
    c.OnEnabled();
    if (c._started && c._live && c.alive())
        JoinStepLists(c);
    if (!c._started && !c._queuedFirstRun && c._live) {
        c._queuedFirstRun = true;
        _firstRunQueue.emplace_back(&c);
    }
}

// Does nothing on a component that is not live, so OnDisabled runs once even when a component and
// its object are destroyed in the same batch.
void Engine::DisableComponent(Component& c) {
    if (!c._live)
        return;
    c._live = false;
    LeaveStepLists(c);
    StopRoutinesOf(c);
    c.OnDisabled();
}

void Engine::OnComponentAdded(Component& c) {
    if (_suspendLifecycle > 0) {
        _awakeQueue.push_back(&c);
        return;
    }
    SceneObject& o = *c._owner;
    if (!o._activeInHierarchy || !o.alive())
        return;
    RunCreated(c);
    if (c.alive() && c._enabled && !c._live && o._activeInHierarchy)
        EnableComponent(c);
}

void Engine::OnActiveChanged(SceneObject& root) {
    // Parents before children, as activation spreads downwards.
    ForSubtree(root, [&](SceneObject& o) {
        // Switching off acts at once, even during a build; only waking is put off. A component may
        // enter the queue twice, when added and when activated, and the _created and _live checks
        // in EndSuspend make the second entry do nothing.
        if (o._activeInHierarchy) {
            if (_suspendLifecycle == 0) {
                Awaken(o);
            } else {
                // Created and enabled when the build or copy ends, with the components added
                // during it.
                for (const auto& c : o._components)
                    _awakeQueue.push_back(c.get());
            }
        } else {
            Sleep(o);
        }
    });
}

void Engine::OnComponentEnabledChanged(Component& c) {
    if (!c.alive())
        return;
    if (!c._enabled) {
        DisableComponent(c);
        return;
    }
    if (_suspendLifecycle > 0 || !c._created)
        return;
    if (c._owner->_activeInHierarchy && !c._live)
        EnableComponent(c);
}

void Engine::BeginSuspend() {
    ++_suspendLifecycle;
    _awakeMarks.push_back(_awakeQueue.size());
}

// Example: an outer build with mark 0 adds three components, then a copy inside it starts with
// mark 3. The end of the copy only pops its mark; the end of the build then goes through the queue
// from 0, the copy's components included.
void Engine::EndSuspend() {
    const size_t mark = _awakeMarks.back();
    _awakeMarks.pop_back();
    // Inside a build or a copy that is still going on, this batch joins it, in its order.
    if (--_suspendLifecycle > 0)
        return;
    // Hooks may copy objects; those copies queue behind `mark` and drain themselves before the
    // hook returns, so the end of this batch is back where it was when the hook returns.
    struct Truncate {
        std::vector<Component*>& queue;
        size_t mark;
        ~Truncate() { queue.resize(mark); }
    } truncate{_awakeQueue, mark};
    for (size_t i = mark; i < _awakeQueue.size(); ++i) {
        Component* c = _awakeQueue[i];
        if (!c->alive() || c->_owner == nullptr || !c->_owner->alive())
            continue;
        SceneObject& o = *c->_owner;
        if (!o._activeInHierarchy)
            continue;  // created when first activated
        if (!c->_created) {
            RunCreated(*c);
        }
        if (c->alive() && c->_enabled && !c->_live && o._activeInHierarchy)
            EnableComponent(*c);
    }
}

// --- routines

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    // Release hands over the coroutine frame, so each path from here must destroy it or store it
    // in a slot.
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    if (!owner.isActiveAndEnabled()) {
        h.destroy();
        Log::Warningf("Routine not started: {} on {} is not active and enabled", owner.TypeName(),
                      owner.sceneObject().name());
        return {};
    }
    Routine::promise_type& p = h.promise();
    p.state = &p.ownState;
    p.ownState.leaf = h;
    const unsigned long long id = _nextRoutineId++;
    _routines.push_back({id, h, &owner, false, false});
    // Runs the routine up to its first wait before returning. If it ends there, the slot's frame
    // is already freed and the returned id stops nothing.
    ResumeSlot(_routines.size() - 1);
    return {id};
}

void Engine::ResumeSlot(size_t index) {
    const unsigned long long id = _routines[index].id;
    Routine::Handle root = _routines[index].root;
    RoutineState* state = root.promise().state;
    // While this is set, StopRoutine and StopRoutinesOf only mark the slot, because destroying a
    // coroutine frame that is executing is undefined behaviour. A marked routine is freed below
    // once it suspends.
    _routines[index].running = true;
    state->wait = RoutineWait::None;
    state->leaf.resume();
    // The list may have grown (and moved) while the routine ran; the slot keeps its index.
    RoutineSlot& slot = _routines[index];
    (void)id;
    slot.running = false;
    if (root.done() || slot.stopped) {
        // The exception is kept in the promise, inside the frame, so it is copied out before
        // destroy. The slot is emptied before rethrowing, so that CompactRoutines can drop it.
        std::exception_ptr error = root.promise().error;
        root.destroy();
        slot.root = nullptr;
        if (error)
            std::rethrow_exception(error);
    }
}

void Engine::ResumeRoutines(bool endOfFrame) {
    if (endOfFrame)
        ++_endOfFrameEpoch;
    // Routines started by a resumed one have already run to their first wait and sit past this
    // count, so the pass does not visit them.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        const RoutineSlot& slot = _routines[i];
        if (!slot.root || slot.stopped)
            continue;
        const RoutineState& s = *slot.root.promise().state;
        bool ready = false;
        if (s.wait == RoutineWait::EndOfFrame) {
            // The epoch rises at the start of each end-of-frame pass: a wait that carries epoch 4
            // is due once it reaches 5, while one that carries 5 holds until the pass of the next
            // frame.
            ready = endOfFrame && s.suspendEpoch < _endOfFrameEpoch;
        } else if (!endOfFrame && s.suspendFrame < _clocks.frameCount) {
            // The frame test above makes these waits last until a later frame, even one of zero
            // seconds: a wait begun in frame 10 is first looked at in frame 11.
            switch (s.wait) {
                case RoutineWait::NextFrame:
                    ready = true;
                    break;
                case RoutineWait::GameSeconds:
                    ready = _clocks.time + kTimeEpsilon >= s.until;
                    break;
                case RoutineWait::RealSeconds:
                    ready = _clocks.realTime + kTimeEpsilon >= s.until;
                    break;
                case RoutineWait::Until:
                    ready = s.condition == nullptr || !*s.condition || (*s.condition)();
                    break;
                default:
                    break;
            }
        }
        if (ready)
            ResumeSlot(i);
    }
    CompactRoutines();
}

size_t Engine::runningRoutineCount() const {
    return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(),
                                             [](const RoutineSlot& s) { return bool(s.root); }));
}

void Engine::CompactRoutines() {
    // The remaining slots keep their order, so routines go on resuming in the order they were
    // started. A slot marked running stays, as ResumeSlot returns to it by index.
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](const RoutineSlot& s) { return !s.root && !s.running; }),
                    _routines.end());
}

void Engine::StopRoutine(RoutineHandle handle) {
    for (RoutineSlot& slot : _routines) {
        if (slot.id != handle.id || !slot.root)
            continue;
        if (slot.running) {
            slot.stopped = true;  // stops at its next wait
        } else {
            slot.root.destroy();
            slot.root = nullptr;
        }
        return;
    }
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (RoutineSlot& slot : _routines) {
        if (slot.owner != &owner || !slot.root)
            continue;
        if (slot.running) {
            slot.stopped = true;
        } else {
            slot.root.destroy();
            slot.root = nullptr;
        }
    }
}
