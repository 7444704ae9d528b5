#pragma once
// A body that lands flat on flat ground rests at once.
//
// A thin box dropped onto the ground (a rail put down, a stack let go) is stopped by the solver
// in the step it lands, but the library then simulates it for the whole rest time (kRestSeconds)
// before it sleeps, solving the same contacts again and again; with rails falling all the time,
// that was most of a yard's cost. After each step, a dynamic body that
//   - touches only surfaces whose normals point straight up at it (within about 3 degrees),
//     at three points or more (a face, not an edge or a corner: it lies flat),
//   - on objects that do not move (static colliders, sleeping bodies),
//   - and is below the library's resting speeds,
// is settled: put on the surface exactly (the solver leaves it sunk in by up to a step's fall),
// stopped, put to sleep and parked. Anything else (a tilted landing, a rail on a rail's edge, a
// body pushed or sliding) is left to the library. A settled body wakes as any sleeping one does.
//
// The contacts come from the library's manifolds of the step, gathered per body into its entry
// (BodyEntry::contactStep and the rest), so the pass costs the step's contacts.

#include <vector>

class BulletWorld;

class FlatLanding {
public:
    explicit FlatLanding(BulletWorld& world);

    // After a step, before its poses are written back.
    void Settle();

private:
    void Gather();

    BulletWorld& _world;
    std::vector<int> _touched;  // body slots with contacts in this step
};
