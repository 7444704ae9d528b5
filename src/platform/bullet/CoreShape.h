// Distances and sweeps between the world's shapes, worked out in closed form.
//
// Every shape the world builds is a core grown by a radius: a sphere is a point with a radius, a
// capsule a segment with a radius, a box a box with none. Between two such shapes the distance is
// the distance between their cores less both radii, and the closest points of the cores give the
// contact normal. A core moved along a straight line keeps a convex distance to a still one, which
// lets a sweep find its first touch by Newton steps that never pass it. This replaces the
// library's iterative convex casts for the controller's moves and the sphere queries, which spent
// most of a walking character's frame.
#pragma once

#include <btBulletCollisionCommon.h>

struct CoreShape {
    enum class Kind { Segment, Box };
    Kind kind = Kind::Segment;
    btVector3 a{0, 0, 0};  // segment ends (a == b for a sphere), world space
    btVector3 b{0, 0, 0};
    btTransform pose = btTransform::getIdentity();  // box: its centre and axes
    btVector3 half{0, 0, 0};                        // box half extents
    float radius = 0.0f;

    static CoreShape Sphere(const btVector3& centre, float radius);
    // A segment from `a` to `b` grown by `radius`.
    static CoreShape Capsule(const btVector3& a, const btVector3& b, float radius);
    static CoreShape Box(const btTransform& pose, const btVector3& half);

    // The core of a box, sphere or capsule shape at `pose`; false for any other shape.
    static bool Of(const btCollisionShape& shape, const btTransform& pose, CoreShape& out);

    CoreShape Shifted(const btVector3& by) const;
    // World bounds, radius included.
    void Bounds(btVector3& min, btVector3& max) const;
    // The lowest and highest points, radius included.
    float Bottom() const;
    float Top() const;
    // A box's axis within `minCos` of vertical (the cosine of the angle), or -1: lying flat, that
    // axis is upright and the face across it faces the ground.
    int UprightAxis(float minCos) const;
};

struct CoreContact {
    float distance = 0.0f;        // between the cores; below the summed radii the shapes overlap
    btVector3 onMoving{0, 0, 0};  // closest points of the cores
    btVector3 onStill{0, 0, 0};
};

// Closest points between a segment core (sphere or capsule) and any core.
CoreContact CoreDistance(const CoreShape& segment, const CoreShape& other);

// Whether two shapes touch or overlap (any two cores, boxes with boxes too).
bool CoresTouch(const CoreShape& a, const CoreShape& b);

struct CoreSweepHit {
    float fraction = 0.0f;      // of the move, 0 when touching or overlapping at the start
    btVector3 normal{0, 1, 0};  // from the still shape towards the moving one
    btVector3 point{0, 0, 0};   // on the still shape's surface
};

// The first touch of a segment core moved by `delta` against a still shape, within [0, 1] of the
// move. Touching at the start is a hit at 0 whose normal tells whether the move leaves.
bool SweepCore(const CoreShape& moving, const btVector3& delta, const CoreShape& still,
               CoreSweepHit& hit);

// How far and which way to move a segment core so that it no longer sinks into `still`; false
// if it does not (deeper than `tolerance`).
bool CorePenetration(const CoreShape& moving, const CoreShape& still, float tolerance,
                     btVector3& push);
