#pragma once
// The object pools (the object pool pattern): rails and short effects are copied once, when the
// level starts, and lent out and taken back during play instead of being created and destroyed.
// A scene-wide singleton with one pool per Pools::Types key. When first run (before the spots
// take their rails), each rail pool grows to what the level needs (RailPoolSizes: its spots and
// what its gates can add), so that a level makes no copy during play. A pool that still runs dry
// grows by one copy and says so in the log; pools never shrink and have no upper bound.
//
// A copy is either passive (inactive, under its pool's holder, in the pool's map) or lent out
// (active, anywhere in the scene). Spawn activates last, so the copy's enabled hook already sees
// its new parent and pose; Despawn deactivates last, so its disabled hook sees it back home.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "rails/Pools.h"

class PoolManager : public Component {
    TL_COMPONENT(PoolManager)
public:
    // One pool: a template and how many copies to make up front.
    class ObjectPool {
    public:
        // --- designer settings
        Ref<SceneObject> prefab;
        // Copies made when the pool is initialised; not a limit. A rail pool makes at least
        // what the level's spots and gates need.
        int maximumInstances = 0;
        Pools::Types poolType = Pools::Types::Example;

        int MaximumInstances() const { return maximumInstances; }
        Pools::Types PoolType() const { return poolType; }
        void SetPoolType(Pools::Types type) { poolType = type; }

        // --- running
        // Creates the holder "[TypeName]" and the first copies.
        void InitializePool();
        // A passive copy, taken out of the map; grows the pool by one when it is empty.
        SceneObject* GetNextObject();
        // Makes passive copies until the pool has `copies` of them in all.
        void GrowTo(int copies);

        // The passive copies, keyed by instance id and kept sorted; it keeps room for every
        // copy of its pool, so taking one back costs no allocation.
        class PassiveMap {
        public:
            bool Contains(int id) const;
            void Add(int id, SceneObject& object);
            // The entry with the lowest id (the first in the map's order), removed.
            SceneObject* TakeFirst();
            size_t size() const { return _entries.size(); }
            bool empty() const { return _entries.empty(); }
            void Reserve(size_t n) { _entries.reserve(n); }

        private:
            std::vector<std::pair<int, Ref<SceneObject>>> _entries;
        };
        PassiveMap passiveObjectsDictionary;
        // Holder of the passive copies; kept across scene loads.
        Ref<SceneObject> pool;
        // The copy handed out last.
        Ref<SceneObject> tempObject;

        // --- inspection (the developer view, tests)
        // Copies made so far that still exist.
        int copyCount() const;
        int passiveCount() const { return static_cast<int>(passiveObjectsDictionary.size()); }
        int lentOutCount() const { return copyCount() - passiveCount(); }

        TL_RECORD_FIELDS(ObjectPool, t) {
            t.Field("prefab", &ObjectPool::prefab).Required();
            t.Field("maximumInstances", &ObjectPool::maximumInstances).Range(0, 4096);
            t.Field("poolType", &ObjectPool::poolType);
        }

    private:
        friend class PoolManager;
        SceneObject& CreateCopy();
        std::vector<Ref<SceneObject>> _copies;
    };

    std::vector<ObjectPool> pools;

    static inline Ref<PoolManager> Instance;

    // --- lending
    // Same as the next form without position or rotation.
    SceneObject* Spawn(Pools::Types poolType, SceneObject* parent);
    // The activated copy, at the pose given (world space) and under `parent` if given; null if no
    // pool has that type. Without a parent the copy stays under the pool's holder.
    SceneObject* Spawn(Pools::Types poolType, std::optional<Vec3> position = std::nullopt,
                       std::optional<Quat> rotation = std::nullopt, SceneObject* parent = nullptr);
    // At a random point of the box between the two corners, without a parent.
    SceneObject* Spawn(Pools::Types poolType, Vec3 minVector, Vec3 maxVector, Quat rotation);
    // Takes a copy back into the pool of `poolType`, which must be the pool it came from.
    void Despawn(Pools::Types poolType, SceneObject* obj);
    // The first pool (in list order) with that type, or null.
    ObjectPool* GetObjectPool(Pools::Types poolType);

    // --- inspection
    // One line per pool: "[RailBlue] 96 copies, 48 lent out, 48 in the pool".
    std::string DescribePools() const;

    TL_FIELDS(PoolManager, t) { t.Field("pools", &PoolManager::pools); }
    // Every pool has a template; effects on a template go back to the pool they came from; a
    // rail template goes back (through the rail catalogue) to its own pool.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    // Sizes the rail pools for the level: every spot exists by now and takes its rail later.
    void OnFirstRun() override;
    void OnDestroyed() override;
};
