// Object pools: copies made up front, lent out and taken back, growth with its log line, and the
// order in which a lent copy's hooks see its new place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "rails/PoolManager.h"

namespace {

// Writes where its object stands each time it is enabled or disabled.
class PlaceProbe : public Component {
    TL_COMPONENT(PlaceProbe)
    static inline std::vector<std::string>* lines = nullptr;

protected:
    void OnEnabled() override { Write("enabled"); }
    void OnDisabled() override { Write("disabled"); }

private:
    // Does nothing while no list is set, so copies made by other tests leave no trace. Only x is
    // written, cut to a whole number, which is why the tests place things at whole x values.
    void Write(const char* hook) {
        if (lines == nullptr)
            return;
        const SceneObject* parent = sceneObject().parent();
        const Vec3 p = sceneObject().position();
        bool pooled = false;
        // Hooks can also run when no manager exists, so Instance is checked first.
        if (PoolManager::Instance) {
            // True only in the disable hook, and only when the copy already hangs under the pool's
            // holder and the map is not empty. This catches a pool that disables a copy before
            // putting it back.
            if (auto* pool = PoolManager::Instance->GetObjectPool(Pools::Types::RailBlue))
                pooled = pool->passiveCount() > 0 && parent == pool->pool.get() && hook[0] == 'd';
        }
        lines->push_back(std::string(hook) + " under " + (parent ? parent->name() : "none") +
                         " at " + std::to_string(static_cast<int>(p.x)) +
                         (pooled ? " (back in the map)" : ""));
    }
};

class ObjectPools : public ::testing::Test {
protected:
    // A scene with one pool manager holding a RailBlue pool of `count` copies of a probe object.
    void Load(int count, bool withProbe = false) {
        engine.SetBuildList({{"Pools",
                              [this, count, withProbe] {
                                  // A template serves as the prefab, so the pool has something to
                                  // copy that is not itself one of its copies.
                                  SceneObject& thing = CreateTemplate("Thing");
                                  if (withProbe)
                                      thing.AddComponent<PlaceProbe>();
                                  SceneObject& o = SceneObject::Create("Pools");
                                  PoolManager& pools = o.AddComponent<PoolManager>();
                                  PoolManager::ObjectPool record;
                                  record.prefab = &thing;
                                  record.maximumInstances = count;
                                  record.poolType = Pools::Types::RailBlue;
                                  // The record is added after AddComponent has returned, so the
                                  // manager must not make its first copies while it is being
                                  // added. They exist by the end of the frame run below.
                                  pools.pools.push_back(record);
                                  // Stands away from the origin, so a position taken as local to
                                  // this parent would show up as a different x from the one asked
                                  // for.
                                  SceneObject::Create("Spot").SetPosition({7, 0, 0});
                              }},
                             {"Other", [] { SceneObject::Create("Nothing"); }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        ASSERT_TRUE(PoolManager::Instance);
        manager = PoolManager::Instance.get();
        // Points at the manager's own record, not at the local one used to fill it, so tests see
        // its counts change as they spawn and despawn.
        pool = manager->GetObjectPool(Pools::Types::RailBlue);
        ASSERT_NE(pool, nullptr);
    }

    Engine engine;
    PoolManager* manager = nullptr;
    PoolManager::ObjectPool* pool = nullptr;
};

TEST_F(ObjectPools, AnEmptyPoolGrowsByOneCopyAndSaysSo) {
    Load(0);
    EXPECT_EQ(pool->copyCount(), 0);
    LogCapture log;
    // With no copies made up front, the map is empty and this call has to create one. The caller
    // still gets an active object, as from a filled pool, and tempObject refers to the copy handed
    // out last.
    SceneObject* thing = manager->Spawn(Pools::Types::RailBlue);
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(log.Contains(
        "PoolManager: RailBlue - passiveObjectsDictionary is empty. Instantiating new one."));
    EXPECT_EQ(pool->copyCount(), 1);
    EXPECT_TRUE(thing->activeInHierarchy());
    EXPECT_EQ(pool->tempObject.get(), thing);
}

TEST_F(ObjectPools, SpawningPastTheFirstCopiesGrowsAndDespawningThemAllFillsTheMap) {
    Load(2);
    ASSERT_NE(pool->pool, nullptr);
    EXPECT_EQ(pool->pool->name(), "[RailBlue]");
    EXPECT_EQ(pool->passiveCount(), 2);
    LogCapture log;
    std::vector<SceneObject*> lent;
    for (int i = 0; i < 5; ++i)
        lent.push_back(manager->Spawn(Pools::Types::RailBlue));
    // The first two spawns use the copies made up front and the other three each create one with a
    // log line, so 2 + 3 = 5 copies exist and are lent out.
    EXPECT_EQ(log.CountContaining("passiveObjectsDictionary is empty"), 3);
    EXPECT_EQ(pool->copyCount(), 5);
    EXPECT_EQ(pool->lentOutCount(), 5);
    for (SceneObject* o : lent)
        manager->Despawn(Pools::Types::RailBlue, o);
    // Copies made by growth stay in the pool when they come back, so it keeps the larger size
    // instead of shrinking to 2.
    EXPECT_EQ(pool->passiveCount(), 5);
    EXPECT_EQ(pool->lentOutCount(), 0);
    for (SceneObject* o : lent) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->parent(), pool->pool.get());
    }
}

TEST_F(ObjectPools, DespawningTwiceKeepsOneEntryAndOneCopy) {
    Load(1);
    SceneObject* thing = manager->Spawn(Pools::Types::RailBlue);
    manager->Despawn(Pools::Types::RailBlue, thing);
    // The repeat must change nothing. A second entry for the same object would let the next two
    // spawns hand it to two users at once.
    manager->Despawn(Pools::Types::RailBlue, thing);
    EXPECT_EQ(pool->passiveCount(), 1);
    EXPECT_EQ(pool->copyCount(), 1);
    // Both spawns after it get distinct objects: the second one is a new copy.
    SceneObject* a = manager->Spawn(Pools::Types::RailBlue);
    SceneObject* b = manager->Spawn(Pools::Types::RailBlue);
    EXPECT_EQ(a, thing);
    // The first spawn empties the map of its single entry, so the second has to grow the pool.
    EXPECT_NE(b, thing);
}

TEST_F(ObjectPools, WithoutAParentALentCopyStaysActiveUnderItsHolder) {
    Load(1);
    SceneObject* thing = manager->Spawn(Pools::Types::RailBlue, Vec3(1, 2, 3));
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->parent(), pool->pool.get());
    // The holder itself must be active for this to be true. Waiting copies are hidden by their own
    // flag, not by an inactive parent.
    EXPECT_TRUE(thing->activeInHierarchy());
    EXPECT_EQ(thing->position(), Vec3(1, 2, 3));
}

TEST_F(ObjectPools, ATypeWithoutAPoolSpawnsNothingAndLogsNothing) {
    Load(1);
    LogCapture log;
    // A type without a pool gives null, so callers must check the result; the log stays silent.
    EXPECT_EQ(manager->Spawn(Pools::Types::Example), nullptr);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ObjectPools, TheEnableHookSeesTheNewPlaceAndTheDisableHookSeesTheCopyBackHome) {
    std::vector<std::string> lines;
    PlaceProbe::lines = &lines;
    Load(1, /*withProbe=*/true);
    // Loading makes copies, whose hooks may already have written. Clearing leaves only the lines
    // of one spawn and one despawn.
    lines.clear();
    SceneObject* spot = nullptr;
    for (SceneObject* o : AllSceneObjects())
        spot = o->name() == "Spot" ? o : spot;
    // Parent and position must be set before the copy is enabled, so that its enable hook reads
    // Spot and x 9. The 9 is a world position: Spot's own 7 is not added.
    SceneObject* thing = manager->Spawn(Pools::Types::RailBlue, Vec3(9, 0, 0), std::nullopt, spot);
    manager->Despawn(Pools::Types::RailBlue, thing);
    // The list is a local, while the engine and its probes live on until the fixture is destroyed.
    // A hook that ran then would write into a list that is gone.
    PlaceProbe::lines = nullptr;
    // On the way back the copy is entered in the map and moved under the holder first, and
    // disabled last. Its world position is left at 9, not reset.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"enabled under Spot at 9",
                                        "disabled under [RailBlue] at 9 (back in the map)"}));
}

TEST_F(ObjectPools, ABoxSpawnLandsInsideTheBoxWithoutAParent) {
    Load(4);
    for (int i = 0; i < 4; ++i) {
        // The two vectors are opposite corners of the box, lowest values first, and the borders
        // count as inside. Four copies cover the four spawns, so the pool does not grow here.
        SceneObject* thing = manager->Spawn(Pools::Types::RailBlue, Vec3(-1, 0, 2),
                                            Vec3(1, 0.5f, 4), Quat::identity());
        ASSERT_NE(thing, nullptr);
        const Vec3 p = thing->position();
        EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 0 && p.y <= 0.5f && p.z >= 2 && p.z <= 4);
        EXPECT_EQ(thing->parent(), pool->pool.get());
    }
}

TEST_F(ObjectPools, ASecondManagerRemovesItsWholeObjectAndTheFirstStays) {
    Load(1);
    SceneObject& second = SceneObject::Create("SecondPools");
    second.AddComponent<PoolManager>();
    // Checked with no frame in between: the second manager takes its object away while it is being
    // added, and Instance still names the first one.
    EXPECT_FALSE(second.alive());
    EXPECT_EQ(PoolManager::Instance.get(), manager);
}

TEST_F(ObjectPools, HoldersSurviveALoadOnlyAsLongAsTheirManager) {
    Load(3);
    // Held as Ref, which tests false once its object is gone; a raw pointer could not be asked
    // that.
    const Ref<SceneObject> holder = pool->pool;
    const Ref<SceneObject> copy = manager->Spawn(Pools::Types::RailBlue);
    // Back in the pool before the load, so the copy sits under the holder and should go the way
    // the holder goes.
    manager->Despawn(Pools::Types::RailBlue, copy.get());
    engine.LoadScene(1);
    engine.RunFrames(2);
    // The second scene has no manager. Once the first is gone, neither its holder nor the copies
    // may be left over in the new scene.
    EXPECT_FALSE(PoolManager::Instance);
    EXPECT_FALSE(holder);
    EXPECT_FALSE(copy);
}

TEST(PoolsTypes, NamesAreTheMembersAndOtherValuesHaveNone) {
    EXPECT_EQ(Pools::GetTypeStr(Pools::Types::RailBlue), "RailBlue");
    EXPECT_EQ(Pools::GetTypeStr(Pools::Types::GatherParticleGreen), "GatherParticleGreen");
    // A number that matches no member gives an empty text instead of failing, so callers can pass
    // any value of the type.
    EXPECT_EQ(Pools::GetTypeStr(static_cast<Pools::Types>(7)), "");
}

}  // namespace
