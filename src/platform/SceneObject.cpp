// Scene objects: identity, hierarchy, transform; and the component-side entry points.
#include <algorithm>

#include "platform/ComponentHeap.h"
#include "platform/Engine.h"
#include "platform/Log.h"

SceneObject::SceneObject(std::string name, int sceneIndex, bool isTemplate)
    : _name(std::move(name)), _sceneIndex(sceneIndex), _isTemplate(isTemplate) {}

namespace {
// Components added or destroyed and parents changed, for SceneObject::structureCount.
std::uint64_t g_structureCount = 0;
}  // namespace

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent, false);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Errorf("Layer {} of {} is outside 0..31; left at {}", layer, _name, _layer);
        return;
    }
    // Only a real change is journalled. Unlike a transform change it is recorded each time, so one
    // record can appear repeatedly.
    if (layer != _layer && _changeJournal != nullptr)
        _changeJournal->push_back(_changeRecord);
    _layer = layer;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    const bool before = _activeInHierarchy;
    RefreshActiveInHierarchy();
    // Under an inactive parent only the object's own flag flips and the engine hears nothing.
    // Otherwise it hears once, about this object, after the whole subtree is up to date.
    if (before != _activeInHierarchy && !_isTemplate && Engine::HasCurrent()) {
        Engine::Current().OnActiveChanged(*this);
    }
}

// The effective state combines the object's own flag with the parent's cached one, so a parent
// must be settled before its children; recursing from the top down gives that order. An unchanged
// value ends the walk, because children depend on this object only through it.
void SceneObject::RefreshActiveInHierarchy() {
    const bool now = _activeSelf && (_parent == nullptr || _parent->_activeInHierarchy);
    if (now == _activeInHierarchy)
        return;
    _activeInHierarchy = now;
    for (SceneObject* child : _children)
        child->RefreshActiveInHierarchy();
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->_parent != nullptr)
        o = o->_parent;
    return *o;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (o == &ancestor)
            return true;
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent)
        return;
    // IsChildOf counts an object as its own child, so this also refuses the object itself. A cycle
    // would make each walk up the _parent chain endless. Both refusals come before anything is
    // unlinked, so a rejected call leaves the hierarchy as it was.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::Errorf("Cannot make {} a child of its own descendant {}", _name, parent->_name);
        return;
    }
    if (parent != nullptr && parent->_isTemplate != _isTemplate) {
        Log::Errorf("Cannot mix templates and scene objects: {} under {}", _name, parent->_name);
        return;
    }
    // World values are worked out through _parent, so they have to be read while the old parent is
    // still linked.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        // Relies on the object being listed in its parent's _children: erasing the end iterator is
        // undefined.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    _parent = parent;
    StructureChanged();
    if (parent != nullptr) {
        parent->_children.push_back(this);
        if (!_isTemplate)
            _sceneIndex = parent->_sceneIndex;
    }
    // The cached matrix was built from the old parent, so it is stale even when the local values
    // stay as they are.
    MarkTransformDirty();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Dividing by the new parent's scale keeps the product: world scale 6 under a parent of 3
        // becomes local 2. Where the parent's axis is 0, the world scale is taken as the local
        // one.
        const Vec3 ps = parent != nullptr ? parent->lossyScale() : Vec3::one();
        SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z});
    }

    // An active object moved under an inactive parent goes inactive here, with the same single
    // notice as in SetActive.
    const bool before = _activeInHierarchy;
    RefreshActiveInHierarchy();
    if (before != _activeInHierarchy && !_isTemplate && Engine::HasCurrent()) {
        Engine::Current().OnActiveChanged(*this);
    }
}

int SceneObject::GetSiblingIndex() const {
    if (_parent == nullptr)
        return 0;
    const auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void SceneObject::SetSiblingIndex(int index) {
    if (_parent == nullptr)
        return;
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the index means the final place: in A, B, C, moving A to 1
    // gives B, A, C, and 9 becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Walks down one name per pass, relative to this object: "Body/Arm" looks for a child Body, then
// for Arm among its children. The first living match in sibling order wins without backtracking,
// so an Arm under a second Body is not found. An empty path gives the object itself.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const SceneObject* child : current->_children) {
            if (child->alive() && child->_name == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::path() const {
    std::string p = _name;
    for (const SceneObject* o = _parent; o != nullptr; o = o->_parent)
        p = o->_name + "/" + p;
    return p;
}

// --- transform

std::uint64_t SceneObject::structureCount() {
    return g_structureCount;
}

void SceneObject::StructureChanged() {
    _structureStamp = ++g_structureCount;
}

void SceneObject::SetChangeJournal(std::vector<int>* journal, int record) {
    _changeJournal = journal;
    _changeRecord = record;
    // A dirty object would not report its next change: read it, so that it does.
    (void)localToWorldMatrix();
}

void SceneObject::MarkTransformDirty() {
    // A dirty object has not been read since its last change, so its version moved on already;
    // descendants of a dirty object are dirty too.
    if (_worldDirty)
        return;
    _worldDirty = true;
    // Counts steps from clean to dirty, not single writes: three setters in a row without a read
    // of the matrix between them add one version and one journal entry.
    ++_transformVersion;
    if (_changeJournal != nullptr)
        _changeJournal->push_back(_changeRecord);
    for (SceneObject* child : _children)
        child->MarkTransformDirty();
}

void SceneObject::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    MarkTransformDirty();
}
void SceneObject::SetLocalRotation(Quat q) {
    _localRotation = q.normalized();
    MarkTransformDirty();
}
void SceneObject::SetLocalScale(Vec3 s) {
    _localScale = s;
    MarkTransformDirty();
}

// Computes on demand and caches, so even this const read writes to the object. Asking the parent
// first cleans the ancestors too, which keeps the rule MarkTransformDirty relies on: a clean
// object has no dirty ancestor.
const Mat4& SceneObject::localToWorldMatrix() const {
    if (_worldDirty) {
        const Mat4 local = Mat4::TRS(_localPosition, _localRotation, _localScale);
        _localToWorld = _parent != nullptr ? _parent->localToWorldMatrix() * local : local;
        _worldDirty = false;
    }
    return _localToWorld;
}

// Multiplies ancestors in from the left, giving root * ... * parent * local. Using the local
// rotations rather than the matrix keeps scale out of the result.
Quat SceneObject::rotation() const {
    Quat q = _localRotation;
    for (const SceneObject* o = _parent; o != nullptr; o = o->_parent)
        q = o->_localRotation * q;
    return q;
}

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(_parent != nullptr ? _parent->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(Quat q) {
    SetLocalRotation(_parent != nullptr ? Quat::Inverse(_parent->rotation()) * q : q);
}

void SceneObject::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

// A per-axis product that ignores rotation between levels, so it only approximates the world scale
// when a rotated child sits under an unevenly scaled parent.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = _localScale;
    for (const SceneObject* o = _parent; o != nullptr; o = o->_parent)
        s = Vec3::Scale(s, o->_localScale);
    return s;
}

void SceneObject::Translate(Vec3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void SceneObject::Rotate(Vec3 eulerDeg, Space space) {
    const Quat r = Quat::Euler(eulerDeg);
    // The side of the product decides the axes: r on the right turns about the object's own axes,
    // r on the left of the world rotation about the world's.
    if (space == Space::Self) {
        SetLocalRotation(_localRotation * r);
    } else {
        SetRotation(r * rotation());
    }
}

void SceneObject::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 dir = worldTarget - position();
    if (dir.sqrMagnitude() > 0.0f)
        SetRotation(Quat::LookRotation(dir, worldUp));
}

// --- components

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._owner = this;
    c._stepHooks = c.StepHooks();
    c._objectOrder = _creationOrder;
    c._componentOrder = _componentsAdded++;
    StructureChanged();
    _components.push_back(std::move(component));
    // Owner, hooks and order numbers are filled in and the component is listed before the engine
    // is told. A template's components are not announced.
    if (!_isTemplate && Engine::HasCurrent())
        Engine::Current().OnComponentAdded(c);
    return c;
}

Component::~Component() = default;

void* Component::operator new(std::size_t size) {
    return ComponentHeap::Allocate(size);
}
// Aligned requests go past ComponentHeap to the global allocator, and the aligned delete returns
// them there; the two pairs must stay matched.
void* Component::operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void Component::operator delete(void* block, std::size_t size) noexcept {
    ComponentHeap::Free(block, size);
}
void Component::operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(block, align);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    if (_owner != nullptr && !_owner->_isTemplate && Engine::HasCurrent()) {
        Engine::Current().OnComponentEnabledChanged(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return _enabled && alive() && _owner != nullptr && _owner->activeInHierarchy() &&
           !_owner->_isTemplate;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle)
        Engine::Current().StopRoutine(handle);
    // Cleared in every case, so a second stop with the same variable does nothing.
    handle = {};
}

void Component::StopAllRoutines() {
    Engine::Current().StopRoutinesOf(*this);
}

namespace {
// Indexes and rereads size() on each pass because a callback may add components and make the
// vector reallocate, which would break iterators. The enabled flag is not looked at, so disabled
// components get these calls too.
template <class Fn>
void ForContactReceivers(SceneObject& object, Fn fn) {
    if (!object.alive() || !object.activeInHierarchy())
        return;
    const auto& comps = object.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->alive())
            fn(c);
    }
}
}  // namespace

void ComponentHooks::TriggerEntered(SceneObject& object, Collider& other) {
    ForContactReceivers(object, [&](Component* c) {
        // A component added during the same pass is reached by the loop, but is skipped while
        // _created is unset.
        if (c->_created)
            c->OnTriggerEntered(other);
    });
}
void ComponentHooks::TriggerStaying(SceneObject& object, Collider& other) {
    ForContactReceivers(object, [&](Component* c) {
        if (c->_created)
            c->OnTriggerStaying(other);
    });
}
void ComponentHooks::TriggerExited(SceneObject& object, Collider& other) {
    ForContactReceivers(object, [&](Component* c) {
        if (c->_created)
            c->OnTriggerExited(other);
    });
}
void ComponentHooks::ControllerHitOn(SceneObject& object, const ControllerHit& hit) {
    ForContactReceivers(object, [&](Component* c) {
        if (c->_created)
            c->OnControllerHit(hit);
    });
}

// --- free functions

void Destroy(Object* object) {
    if (Engine::HasCurrent())
        Engine::Current().Destroy(object);
}

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent,
                         bool worldPositionStays) {
    return Engine::Current().Instantiate(original, parent, worldPositionStays);
}

SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                         SceneObject* parent) {
    // The world pose need not be kept while attaching, since it is replaced right after; position
    // and rotation are in world space even with a parent.
    SceneObject& copy = Engine::Current().Instantiate(original, parent, false);
    copy.SetPositionAndRotation(position, rotation);
    return copy;
}

SceneObject& CreateTemplate(std::string name, SceneObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent, true);
}

void KeepAcrossLoads(SceneObject& object) {
    Engine::Current().KeepAcrossLoads(object);
}

const std::vector<SceneObject*>& AllSceneObjects() {
    static const std::vector<SceneObject*> none;
    return Engine::HasCurrent() ? Engine::Current().objects() : none;
}

void SceneManager::LoadScene(int buildIndex) {
    Engine::Current().LoadScene(buildIndex);
}
int SceneManager::sceneCountInBuildSettings() {
    return Engine::HasCurrent() ? static_cast<int>(Engine::Current().buildList().size()) : 0;
}
int SceneManager::activeSceneBuildIndex() {
    return Engine::HasCurrent() ? Engine::Current().activeSceneIndex() : -1;
}
std::string SceneManager::activeSceneName() {
    if (!Engine::HasCurrent())
        return {};
    const Engine& e = Engine::Current();
    const int i = e.activeSceneIndex();
    // An index outside the build list gives an empty name instead of reading past the list.
    return i >= 0 && i < static_cast<int>(e.buildList().size())
               ? e.buildList()[static_cast<size_t>(i)].name
               : std::string();
}
