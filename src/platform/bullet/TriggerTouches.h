#pragma once
// Whether the library's trigger pairs touch, worked out from the shapes' cores.
//
// The library's broadphase finds the candidate pairs; a pair with a trigger only needs to know
// whether its parts touch, so the dispatcher's near callback works that out in closed form
// (CoresTouch) instead of building the library's contact manifolds, which only solid pairs get.
// Where neither side of a pair moved or woke, the touches of the last step carry on untested.
// What touches is handed to the engine's TriggerPairs, which owns the rules and the hooks.

#include <btBulletCollisionCommon.h>

class BulletWorld;

class TriggerTouches {
public:
    explicit TriggerTouches(BulletWorld& world) : _world(world) {}

    // The world dispatcher's near callback: solid pairs go to the library, trigger pairs here.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                             const btDispatcherInfo& info);

    // Reports each touching pair of parts of two objects of which one is a trigger.
    void Touch(const btCollisionObject& o0, const btCollisionObject& o1);
    // Reports that the last step's touches between two objects' parts go on.
    void Keep(const btCollisionObject& o0, const btCollisionObject& o1);

private:
    BulletWorld& _world;
};

// The world's dispatcher, which knows where trigger touches go.
struct TouchDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    TriggerTouches* touches = nullptr;
};
