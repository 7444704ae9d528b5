/*
 * Lends pooled objects out by type and takes them back. A pool tracks its copies in two lists:
 * _copies holds what was made, passiveObjectsDictionary what can be lent now. Copies enter the
 * second list when created and on Despawn, and leave it through GetNextObject, which Spawn calls
 * before it places and activates the copy. OnCreated has to run first, because it makes the
 * holders that growing and taking back depend on; OnFirstRun then tops the pools up for the
 * running scene.
 */
#include "rails/PoolManager.h"

#include <algorithm>

#include "feedback/DisableAfterSeconds.h"
#include "feedback/PopUp3DText.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "rails/Rail.h"
#include "rails/RailContentRules.h"
#include "rails/RailPoolSizes.h"
#include "rails/RailPrefabsManager.h"

// --- PassiveMap

namespace {
// Binary search for the first entry whose id is not below `id`, which relies on the entries
// staying sorted. With ids 3, 7 and 9, a search for 7 and one for 5 both land on 7, so callers
// check for the end and compare the id found.
template <class Entries>
auto LowerBound(Entries& entries, int id) {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const auto& entry, int key) { return entry.first < key; });
}

// "[RailBlue]": the holder's name.
std::string HolderName(Pools::Types type) {
    std::string name = "[";
    name += Pools::GetTypeStr(type);
    name += ']';
    return name;
}
}  // namespace

bool PoolManager::ObjectPool::PassiveMap::Contains(int id) const {
    auto it = LowerBound(_entries, id);
    return it != _entries.end() && it->first == id;
}

void PoolManager::ObjectPool::PassiveMap::Add(int id, SceneObject& object) {
    auto it = LowerBound(_entries, id);
    // A copy already listed is left alone, so handing it back twice cannot make it lendable twice.
    if (it != _entries.end() && it->first == id)
        return;
    _entries.insert(it, {id, Ref<SceneObject>(&object)});
}

SceneObject* PoolManager::ObjectPool::PassiveMap::TakeFirst() {
    // A copy destroyed by someone else is dropped on the way.
    while (!_entries.empty()) {
        SceneObject* object = _entries.front().second.get();
        _entries.erase(_entries.begin());
        if (object != nullptr)
            return object;
    }
    return nullptr;
}

// --- ObjectPool

SceneObject& PoolManager::ObjectPool::CreateCopy() {
    SceneObject& copy = Instantiate(*prefab);
    copy.SetActive(false);
    copy.SetParent(pool.get(), true);
    // The map below is sized by capacity, not size: after a reserve for 96 copies the first call
    // makes room for them all and the next 95 add nothing.
    _copies.emplace_back(&copy);
    // Room for every copy at once: taking any copy back never allocates.
    passiveObjectsDictionary.Reserve(_copies.capacity());
    passiveObjectsDictionary.Add(copy.instanceId(), copy);
    return copy;
}

void PoolManager::ObjectPool::InitializePool() {
    passiveObjectsDictionary = PassiveMap();
    // Made before the template check, so a pool without a template can still take objects back.
    SceneObject& holder = SceneObject::Create(HolderName(poolType));
    KeepAcrossLoads(holder);
    pool = &holder;
    if (!prefab) {
        Log::Errorf("PoolManager: {} has no template; it stays empty", Pools::GetTypeStr(poolType));
        return;
    }
    // A negative setting counts as zero; cast to size_t it would ask for an enormous reserve.
    const int count = std::max(0, maximumInstances);
    _copies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        CreateCopy();
}

void PoolManager::ObjectPool::GrowTo(int copies) {
    if (!prefab || !pool)
        return;
    // Only copies that still exist count, so destroyed ones are replaced: with 20 made, 2 of them
    // destroyed, a request for 48 makes 30. The reserve is then 50, since _copies keeps the 2 dead
    // entries.
    const int missing = copies - copyCount();
    if (missing <= 0)
        return;
    _copies.reserve(_copies.size() + static_cast<size_t>(missing));
    for (int i = 0; i < missing; ++i)
        CreateCopy();
}

SceneObject* PoolManager::ObjectPool::GetNextObject() {
    if (passiveObjectsDictionary.empty()) {
        Log::Infof("PoolManager: {} - passiveObjectsDictionary is empty. Instantiating new one.",
                   Pools::GetTypeStr(poolType));
        if (!prefab || !pool)
            return nullptr;
        CreateCopy();
    }
    SceneObject* object = passiveObjectsDictionary.TakeFirst();
    tempObject = object;
    return object;
}

int PoolManager::ObjectPool::copyCount() const {
    return static_cast<int>(
        std::count_if(_copies.begin(), _copies.end(), [](const auto& c) { return bool(c); }));
}

// --- PoolManager

void PoolManager::OnCreated() {
    // A second manager removes its whole object and returns before making holders, so the first
    // keeps its pools and loans.
    if (Instance && Instance.get() != this) {
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
    for (ObjectPool& p : pools)
        p.InitializePool();
}

void PoolManager::OnFirstRun() {
    const RailPoolSizes sizes = RailPoolSizes::OfRunningScene();
    for (ObjectPool& p : pools) {
        if (GetObjectPool(p.poolType) == &p)  // a later record of a type is never lent from
            p.GrowTo(sizes.RailsFor(p.poolType));
    }
}

void PoolManager::OnDestroyed() {
    // The holders outlive scene loads so that a kept manager keeps its copies; once their
    // manager is gone nobody can lend them out, so they go with it instead of piling up level
    // after level.
    for (ObjectPool& p : pools)
        Destroy(p.pool.get());
}

PoolManager::ObjectPool* PoolManager::GetObjectPool(Pools::Types poolType) {
    for (ObjectPool& p : pools) {
        if (p.poolType == poolType)
            return &p;
    }
    return nullptr;
}

SceneObject* PoolManager::Spawn(Pools::Types poolType, SceneObject* parent) {
    return Spawn(poolType, std::nullopt, std::nullopt, parent);
}

SceneObject* PoolManager::Spawn(Pools::Types poolType, std::optional<Vec3> position,
                                std::optional<Quat> rotation, SceneObject* parent) {
    ObjectPool* p = GetObjectPool(poolType);
    if (p == nullptr)
        return nullptr;
    SceneObject* object = p->GetNextObject();
    if (object == nullptr)
        return nullptr;
    // The parent is set before the pose, so the world position and rotation hold whatever the
    // parent's own transform is.
    if (parent != nullptr)
        object->SetParent(parent, true);
    if (position)
        object->SetPosition(*position);
    if (rotation)
        object->SetRotation(*rotation);
    object->SetActive(true);
    return object;
}

SceneObject* PoolManager::Spawn(Pools::Types poolType, Vec3 minVector, Vec3 maxVector,
                                Quat rotation) {
    const float x = Random::Range(minVector.x, maxVector.x);
    const float y = Random::Range(minVector.y, maxVector.y);
    const float z = Random::Range(minVector.z, maxVector.z);
    return Spawn(poolType, Vec3(x, y, z), rotation, nullptr);
}

void PoolManager::Despawn(Pools::Types poolType, SceneObject* obj) {
    if (obj == nullptr || !obj->alive())
        return;
    // The caller's type alone picks the pool. A copy listed in a pool that did not make it would
    // raise passiveCount but not copyCount, and lentOutCount is the difference of the two.
    ObjectPool* p = GetObjectPool(poolType);
    if (p == nullptr || !p->pool) {
        Log::Errorf("PoolManager: no pool {} to take {} back; it stays where it is",
                    Pools::GetTypeStr(poolType), obj->name());
        return;
    }
    obj->SetParent(p->pool.get(), true);
    p->passiveObjectsDictionary.Add(obj->instanceId(), *obj);
    obj->SetActive(false);
}

std::string PoolManager::DescribePools() const {
    std::string text;
    for (const ObjectPool& p : pools) {
        if (!text.empty())
            text += '\n';
        text += HolderName(p.poolType);
        text += ' ';
        text += std::to_string(p.copyCount());
        text += " copies, ";
        text += std::to_string(p.lentOutCount());
        text += " lent out, ";
        text += std::to_string(p.passiveCount());
        text += " in the pool";
    }
    return text;
}

void PoolManager::CheckContent(FieldContext& context) const {
    RailContentRules::CheckPools(*this, context);
}
