#pragma once
// Bodies falling straight down, moved by the world instead of the library.
//
// A rail let go above the ground falls straight down, flat, touching nothing, then lands on the
// ground. The library simulates every step of that fall as it would any body (broadphase,
// islands, prediction, the solver's setup) and then solves the landing; with rails falling all
// the time that was most of a yard's cost. A body that
//   - is a single box lying flat (an axis within a degree of upright), going down, not turning
//     and not moving sideways,
//   - under vertical gravity and forces, touching nothing,
// leaves the library's world while it falls: the world moves it (damping, gravity and the forces
// applied to it, in the library's order) and keeps it in the parked tree, where queries and awake
// objects find it. Each step it looks at what lies in the way of its move:
//   - triggers it meets are touched as usual;
//   - nothing solid: it moves on;
//   - the flat top of something that does not move (the ground, a resting box), holding all of
//     its bottom face: it lands, put on the surface at rest and parked;
//   - anything else (a partial or sloping support, something moving, a torque, a push sideways):
//     it goes back to the library where it was, with its velocity, and the library takes over.
// Anything done to it by code brings it back to the library first, as for a parked body.

#include <vector>

class BulletWorld;
struct BodyEntry;

class FreeFall {
public:
    explicit FreeFall(BulletWorld& world);

    // Before the library's step: moves the falling bodies one step on.
    void Step();
    // After the library's step: the library's bodies that now fall freely leave it.
    void TakeFalling();

private:
    // Whether a body of the library's world falls freely now.
    bool FallsFreely(const BodyEntry& b) const;
    void Advance(BodyEntry& b);
    void GiveBack(BodyEntry& b);

    BulletWorld& _world;
    std::vector<int> _falling;  // body slots
    std::vector<int> _kept;
};
