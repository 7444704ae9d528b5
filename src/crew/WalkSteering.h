#pragma once
// Steering for a character that walks to a target by itself (the computer characters, and the
// autoplayer's miner): it looks a little way ahead along the straight line and, when something
// solid stands there, or a gate that would cut the stack it carries, turns aside by the smallest
// angle that is clear, keeping to the side it chose while the obstacle lasts. Rails, characters
// (rivals are meant to meet) and walkable ground never block; nor does the target itself.
//
// A probe is one swept sphere into a fixed buffer, taken every few frames; between probes the
// last turn is kept, so the direction still follows a moving target. Nothing is allocated.

#include <array>
#include <cstdint>

#include "platform/Math.h"
#include "platform/Physics.h"

class SceneObject;

class WalkSteering {
public:
    // How far ahead it looks, in metres, and the half-width it keeps clear.
    float lookAhead = 1.6f;
    float radius = 0.4f;
    // Height of the probe above the character's feet: above rails on the ground, below heads.
    float probeHeight = 0.9f;

    // The flat unit direction to walk in from `from` towards `target`. `goal` (may be none) is
    // the object walked to, which never blocks; `stack` the rails carried, for the gates.
    Vec3 Steer(const SceneObject& self, Vec3 from, Vec3 target, const SceneObject* goal,
               int stack);
    // Forgets the turn it keeps (a new walk).
    void Reset();
    // Whether a walk from `from` along the flat unit `direction` runs into something that
    // blocks within lookAhead.
    bool Blocked(const SceneObject& self, Vec3 from, Vec3 direction, const SceneObject* goal,
                 int stack);
    // The turn in use, in degrees (positive: to the left); 0 when walking straight.
    float turn() const { return _turn; }
    // Probes since the start, for tests and benches.
    int probes() const { return _probes; }

private:
    static constexpr int kHitCapacity = 16;
    // Frames between probes.
    static constexpr int kProbeEvery = 3;

    std::array<RaycastHit, kHitCapacity> _hits{};
    float _turn = 0.0f;
    // The side of the last turn: +1 left, -1 right.
    float _side = 1.0f;
    int _frame = 0;
    int _probes = 0;
};
