#pragma once
// Scene objects and their components (the component pattern), as the game sees them.
//
// Lifecycle of a component (each hook is a virtual of Component, called only by the engine):
//   OnCreated        once, the first time its object is active in the hierarchy: at scene load or
//                    copy if it is active then, otherwise when it is first activated. Also runs for
//                    a component that starts disabled.
//   OnEnabled        each time it becomes enabled while its object is active in the hierarchy
//                    (right after OnCreated the first time).
//   OnFirstRun       once, before its first frame step; for a loaded scene, after every OnCreated
//                    and OnEnabled of that scene. Only while enabled.
//   OnPhysicsStep    every fixed physics step (0.02 s of game time).
//   OnFrameStep      every frame; OnLateFrameStep after every frame step of that frame.
//                    The loop visits only components whose type overrides a step hook; what a
//                    change made during a pass does to it is in platform/StepList.h.
//   OnTriggerEntered / OnTriggerStaying / OnTriggerExited, OnControllerHit: contacts, delivered to
//                    the components of an active object even when they are disabled, so that a
//                    contact can enable them.
//   OnDisabled       when it stops being enabled or its object stops being active; also before
//                    OnDestroyed. Its routines stop here.
//   OnDestroyed      once, when it is really destroyed (end of frame), if OnCreated ran.
//
// Objects and components are destroyed at the end of the frame; from the moment Destroy is called
// they count as absent (Ref reads null, IsAlive is false, lookups skip them, they get no steps).

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class SceneObject;
class Component;
class Collider;
struct ControllerHit;
class Routine;

// Identifies a running routine; empty when none.
struct RoutineHandle {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
};

// Maps originals to their copies while a template is copied, so that references inside the
// copied hierarchy point to the copies.
class ObjectRemap {
public:
    void Add(const Object* original, Object* copy) { _map[original] = copy; }
    Object* Find(const Object* original) const {
        auto it = _map.find(original);
        return it == _map.end() ? nullptr : it->second;
    }
    template <class T>
    void Apply(Ref<T>& ref) const {
        if (Object* copy = Find(ref.raw()))
            ref = static_cast<T*>(copy);
    }
    template <class T>
    void Apply(T*& ptr) const {
        if (Object* copy = Find(ptr))
            ptr = static_cast<T*>(copy);
    }

private:
    std::unordered_map<const Object*, Object*> _map;
};

class Component : public Object {
public:
    ~Component() override;

    // Components live in the engine's component heap (platform/ComponentHeap.h).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept;

    // --- owner
    SceneObject& sceneObject() const { return *_owner; }

    // --- enabling
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    // --- lookups on the owner (see SceneObject)
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // --- routines (see platform/Time.h). A routine runs at once until its first wait; it stops
    // when this component is disabled or destroyed. Starting one on an inactive component logs a
    // line and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // --- type information, given by TL_COMPONENT
    virtual std::string_view TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Points references into a copied hierarchy at the copies.
    virtual void RemapReferences(const ObjectRemap&) {}

    // Which of the step hooks the type overrides (given by TL_COMPONENT; all of them otherwise).
    static constexpr unsigned kPhysicsStepHook = 1u;
    static constexpr unsigned kFrameStepHook = 2u;
    static constexpr unsigned kLateFrameStepHook = 4u;
    virtual unsigned StepHooks() const {
        return kPhysicsStepHook | kFrameStepHook | kLateFrameStepHook;
    }
    // The same for the references of its field table (given by TL_FIELDS, platform/Fields.h).
    virtual void RemapFieldReferences(const ObjectRemap&) {}

protected:
    Component() = default;
    // Copies the designer's state; the engine's bookkeeping starts fresh.
    Component(const Component& other) : Object(other), _enabled(other._enabled) {}

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstRun() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrameStep() {}
    virtual void OnLateFrameStep() {}
    virtual void OnTriggerEntered(Collider&) {}
    virtual void OnTriggerStaying(Collider&) {}
    virtual void OnTriggerExited(Collider&) {}
    virtual void OnControllerHit(const ControllerHit&) {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class ComponentHooks;
    friend class StepList;

    SceneObject* _owner = nullptr;
    // Step order: its object's creation order, then the order it was added to its object.
    std::uint64_t _objectOrder = 0;
    std::uint32_t _componentOrder = 0;
    // Its place in each step list of the engine (platform/StepList.h).
    int _stepSlots[3] = {-1, -1, -1};
    bool _enabled = true;
    bool _created = false;  // OnCreated ran
    bool _live = false;     // OnEnabled ran and OnDisabled has not since
    bool _started = false;  // OnFirstRun ran
    bool _queuedFirstRun = false;
    bool _destroyQueued = false;
    unsigned _stepHooks = kPhysicsStepHook | kFrameStepHook | kLateFrameStepHook;
};

// A component's copy: field-wise when its type has a field table (platform/Fields.h), so that
// run-time state starts fresh; otherwise its copy constructor.
template <class T>
std::unique_ptr<Component> CloneComponent(const T& original) {
    if constexpr (requires { T::CloneWithFields(original); }) {
        return T::CloneWithFields(original);
    } else {
        return std::make_unique<T>(original);
    }
}

// Put at the top of a component class body: gives its type name and its copy. Leaves the access
// at public.
#define TL_COMPONENT(Type)                               \
public:                                                  \
    static constexpr std::string_view StaticTypeName() { \
        return #Type;                                    \
    }                                                    \
    std::string_view TypeName() const override {         \
        return StaticTypeName();                         \
    }                                                    \
    std::unique_ptr<Component> Clone() const override {  \
        return CloneComponent<Type>(*this);              \
    }                                                    \
    unsigned StepHooks() const override {                \
        return TL_STEP_HOOKS_OF(Type);                   \
    }

// The step hooks a component type overrides; the loop skips the others' empty calls.
#define TL_STEP_HOOKS_OF(Type)                                                \
    ((std::is_same_v<decltype(&Type::OnPhysicsStep), void (Component::*)()>   \
          ? 0u                                                                \
          : Component::kPhysicsStepHook) |                                    \
     (std::is_same_v<decltype(&Type::OnFrameStep), void (Component::*)()>     \
          ? 0u                                                                \
          : Component::kFrameStepHook) |                                      \
     (std::is_same_v<decltype(&Type::OnLateFrameStep), void (Component::*)()> \
          ? 0u                                                                \
          : Component::kLateFrameStepHook))

// For physics and other services: delivers contact hooks to every created component of an object
// that is active in the hierarchy.
class ComponentHooks {
public:
    static void TriggerEntered(SceneObject& object, Collider& other);
    static void TriggerStaying(SceneObject& object, Collider& other);
    static void TriggerExited(SceneObject& object, Collider& other);
    static void ControllerHitOn(SceneObject& object, const ControllerHit& hit);
};

enum class Space { World, Self };

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    // Creates an object in the active scene (or in the scene being built), active, at the origin.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);

    // --- identity
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    // Physics layer, 0 to 31.
    int layer() const { return _layer; }
    void SetLayer(int layer);
    // A template is copied, never run.
    bool isTemplate() const { return _isTemplate; }
    // Build index of the scene it belongs to; -1 for objects kept across loads and templates.
    int sceneBuildIndex() const { return _sceneIndex; }

    // --- activity
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // --- hierarchy
    SceneObject* parent() const { return _parent; }
    SceneObject& root();
    // Keeps the world pose when `worldPositionStays`, otherwise the local one.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    // Room for `count` children, so that holders filled during play (a carried stack, a cart's
    // pile) take new children without allocating.
    void ReserveChildren(int count) { _children.reserve(static_cast<size_t>(count)); }
    SceneObject* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
    const std::vector<SceneObject*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // A descendant by a path of names separated by '/', e.g. "Body/Hand"; null if none.
    SceneObject* Find(std::string_view path) const;
    bool IsChildOf(const SceneObject& ancestor) const;
    // Path of names from the root, e.g. "Level/Cart/Body".
    std::string path() const;

    // --- transform
    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q);
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

    Vec3 position() const { return localToWorldMatrix().GetPosition(); }
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void SetForward(Vec3 f) { SetRotation(Quat::LookRotation(f)); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Quat::Inverse(rotation()) * d; }
    Vec3 TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    // --- change tracking, for services that mirror poses (physics)
    // Advances whenever this object's world matrix may have changed since it was last read.
    std::uint32_t transformVersion() const { return _transformVersion; }
    // Advances whenever a component is added or destroyed or an object changes parent: equal
    // values mean every lookup in parents and on objects (GetComponentInParent, ...) still gives
    // the same answer. For services that cache such facts (physics).
    static std::uint64_t structureCount();
    // The structureCount() of this object's own last change (a component added or destroyed, a
    // new parent). A lookup in parents made at count N still holds while no object from here up
    // has a stamp above N, so a cache of one object's facts is not dropped for changes elsewhere.
    std::uint64_t structureStamp() const { return _structureStamp; }
    // A service that mirrors some objects (physics) hands each of them a journal and a record
    // number: the object appends its record to the journal when its world matrix changes after
    // it was last read, and when its layer changes. An object that changed since it was last
    // read is thus in the journal, provided the service reads each object it drains (or reads it
    // before it relies on its pose again). Null stops the watch.
    void SetChangeJournal(std::vector<int>* journal, int record);
    // The record number under `journal`, or -1 if the object is not watched through it.
    int ChangeRecordIn(const std::vector<int>* journal) const {
        return journal != nullptr && journal == _changeJournal ? _changeRecord : -1;
    }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDeg, Space space = Space::Self);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

    // --- components
    // Adds a component; its OnCreated and OnEnabled run at once if the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    Component& AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first; inactive objects only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

private:
    friend class Engine;
    friend class Component;
    friend class ComponentHooks;
    SceneObject(std::string name, int sceneIndex, bool isTemplate);

    void MarkTransformDirty();
    // This object's structure changed (and so the scene's).
    void StructureChanged();
    void RefreshActiveInHierarchy();
    template <class T, class Visit>
    bool VisitChildren(bool includeInactive, Visit&& visit) const;

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    int _sceneIndex;
    bool _isTemplate;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyQueued = false;
    bool _freeQueued = false;  // its hooks have run; freed at the end of the destroy pass
    std::uint64_t _creationOrder = 0;
    std::uint32_t _componentsAdded = 0;
    std::uint64_t _structureStamp = 0;

    SceneObject* _parent = nullptr;
    std::vector<SceneObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;

    Vec3 _localPosition;
    Quat _localRotation;
    Vec3 _localScale = Vec3::one();
    mutable Mat4 _localToWorld;
    mutable bool _worldDirty = true;
    std::uint32_t _transformVersion = 0;
    std::vector<int>* _changeJournal = nullptr;
    int _changeRecord = -1;
};

// --- object operations

// Destroys an object (with its children and components) or one component at the end of the
// frame; absent at once. Null and already destroyed objects are ignored.
void Destroy(Object* object);
// A deep copy of `original` (objects, components and their field values); references inside the
// copied hierarchy are pointed at the copies. The copy lives in the active scene; OnCreated and
// OnEnabled run before this returns if it is active, also when called from a hook of a scene
// being loaded or of another copy (the calling hook then goes on, and the rest of that batch
// after it). Called from a scene's build function, the copy is created in scene order instead.
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                         bool worldPositionStays = false);
SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                         SceneObject* parent = nullptr);
// Creates an object that is never run, only copied (a prefab).
SceneObject& CreateTemplate(std::string name, SceneObject* parent = nullptr);
// Keeps the root of `object` alive when another scene is loaded.
void KeepAcrossLoads(SceneObject& object);

// Every live component of type T on objects of the scenes (not templates); inactive objects only
// if asked. In creation order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);
// Every live object of the scenes, in creation order (for the templated finds and tools).
const std::vector<SceneObject*>& AllSceneObjects();

namespace SceneManager {
// Loads the scene with this build index at the next frame boundary, replacing the loaded one.
// An index outside the build list logs an error and loads nothing.
void LoadScene(int buildIndex);
int sceneCountInBuildSettings();
int activeSceneBuildIndex();
std::string activeSceneName();
}  // namespace SceneManager

// ---------------------------------------------------------------------------------------------
// Template definitions.

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _owner->GetComponentInParent<T>(includeInactive);
}

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : _components) {
        if (!c->alive())
            continue;
        if (T* t = dynamic_cast<T*>(c.get()))
            return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components) {
        if (!c->alive())
            continue;
        if (T* t = dynamic_cast<T*>(c.get()))
            out.push_back(t);
    }
    return out;
}

template <class T, class Visit>
bool SceneObject::VisitChildren(bool includeInactive, Visit&& visit) const {
    if (!alive() || (!includeInactive && !_activeInHierarchy))
        return false;
    for (const auto& c : _components) {
        if (!c->alive())
            continue;
        if (T* t = dynamic_cast<T*>(c.get())) {
            if (visit(t))
                return true;
        }
    }
    for (const SceneObject* child : _children) {
        if (child->template VisitChildren<T>(includeInactive, visit))
            return true;
    }
    return false;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitChildren<T>(includeInactive, [&](T* t) {
        found = t;
        return true;
    });
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitChildren<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return false;
    });
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (!includeInactive && !o->_activeInHierarchy)
            continue;
        if (T* t = o->GetComponent<T>())
            return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (SceneObject* o : AllSceneObjects()) {
        if (!o->alive() || (!includeInactive && !o->activeInHierarchy()))
            continue;
        for (const auto& c : o->components()) {
            if (!c->alive())
                continue;
            if (T* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (SceneObject* o : AllSceneObjects()) {
        if (!o->alive() || (!includeInactive && !o->activeInHierarchy()))
            continue;
        if (T* t = o->GetComponent<T>())
            return t;
    }
    return nullptr;
}
