// The broadphase's pair cache with each object's partners beside it: whatever objects join,
// move apart and leave, each object's partners are exactly the pairs the cache holds for it, and
// an object that leaves takes all its pairs with it.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include "platform/bullet/IndexedPairCache.h"

namespace {

class PairWorld {
public:
    PairWorld()
        : dispatcher(&config), broadphase(&cache), world(&dispatcher, &broadphase, &config) {}
    ~PairWorld() {
        for (auto& o : objects) {
            if (o->getBroadphaseHandle() != nullptr)
                world.removeCollisionObject(o.get());
        }
    }
    btCollisionObject& Add(const btVector3& at, btCollisionShape& shape) {
        objects.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& o = *objects.back();
        o.setCollisionShape(&shape);
        o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(&o);
        return o;
    }
    void Update() {
        world.updateAabbs();
        broadphase.calculateOverlappingPairs(&dispatcher);
    }
    // Pairs of the cache that name `o`.
    int PairsOf(const btCollisionObject& o) {
        int n = 0;
        btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            n +=
                pairs[i].m_pProxy0->m_clientObject == &o || pairs[i].m_pProxy1->m_clientObject == &o
                    ? 1
                    : 0;
        }
        return n;
    }
    void ExpectInStep() {
        for (auto& o : objects) {
            if (o->getBroadphaseHandle() == nullptr) {
                EXPECT_EQ(PairsOf(*o), 0) << "an object that left keeps no pair";
                continue;
            }
            EXPECT_EQ(cache.partnerCount(o->getBroadphaseHandle()), PairsOf(*o));
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    IndexedPairCache cache;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btSphereShape ball{0.6f};
    btBoxShape ground{btVector3(20, 0.5f, 20)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

TEST(IndexedPairCache, PartnersAreThePairsThroughJoiningMovingAndLeaving) {
    PairWorld w;
    w.Add(btVector3(0, -0.5f, 0), w.ground);
    // A yard of rails 1 m apart: each touches the ground and its neighbours.
    for (int x = 0; x < 10; ++x) {
        for (int z = 0; z < 10; ++z)
            w.Add(btVector3(static_cast<float>(x), 0.3f, static_cast<float>(z)), w.ball);
    }
    w.Update();
    ASSERT_GT(w.cache.getNumOverlappingPairs(), 200);
    w.ExpectInStep();

    // Cleaning an object's pairs drops their contact algorithms and nobody else's.
    w.world.performDiscreteCollisionDetection();
    btBroadphaseProxy* cleaned = w.objects[55]->getBroadphaseHandle();
    w.cache.cleanProxyFromPairs(cleaned, &w.dispatcher);
    btBroadphasePairArray& pairs = w.cache.getOverlappingPairArray();
    int kept = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        const bool ofCleaned = pairs[i].m_pProxy0 == cleaned || pairs[i].m_pProxy1 == cleaned;
        if (ofCleaned) {
            EXPECT_EQ(pairs[i].m_algorithm, nullptr);
        } else {
            kept += pairs[i].m_algorithm != nullptr ? 1 : 0;
        }
    }
    EXPECT_GT(kept, 100);

    // A column lifted away: its pairs with the ground and the others go as the broadphase sees.
    for (int z = 0; z < 10; ++z)
        w.objects[1 + 90 + static_cast<size_t>(z)]->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(9, 30.0f + 2 * z, 0)));
    w.Update();
    w.ExpectInStep();

    // Every third rail leaves, then the ground, then the rest, first joined first.
    for (size_t i = 1; i < w.objects.size(); i += 3)
        w.world.removeCollisionObject(w.objects[i].get());
    w.ExpectInStep();
    w.world.removeCollisionObject(w.objects[0].get());
    w.ExpectInStep();
    // Some come back, in other places, and pair afresh.
    for (size_t i = 1; i < 30; i += 3) {
        w.objects[i]->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 0.3f, 0.5f)));
        w.world.addCollisionObject(w.objects[i].get());
    }
    w.Update();
    w.ExpectInStep();
    for (auto& o : w.objects) {
        if (o->getBroadphaseHandle() != nullptr)
            w.world.removeCollisionObject(o.get());
    }
    EXPECT_EQ(w.cache.getNumOverlappingPairs(), 0);
    w.ExpectInStep();
}

}  // namespace
