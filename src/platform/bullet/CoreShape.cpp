/*
 * Works out closest points, overlaps, sweeps and push-out vectors for shapes reduced to a segment
 * or a box plus a radius. CoreShape::Of turns a Bullet shape into such a core, and CoreDistance
 * picks the segment or box solver and returns the closest points without the radii. SweepCore and
 * CorePenetration build on that distance, adding both radii themselves, so their moving shape has
 * to be a segment core. Two boxes have no distance here, only the yes or no of a separating axis
 * test. Nothing is kept between calls.
 */
#include "platform/bullet/CoreShape.h"

#include <algorithm>
#include <cmath>

namespace {

// Mostly compared with squared lengths, where it stands for a length of 1e-6.
constexpr float kTiny = 1e-12f;

float Clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

// Closest points of segments p1q1 and p2q2 (either may be a point).
void SegmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                    const btVector3& q2, btVector3& c1, btVector3& c2) {
    const btVector3 d1 = q1 - p1;
    const btVector3 d2 = q2 - p2;
    const btVector3 r = p1 - p2;
    const float a = d1.dot(d1);
    const float e = d2.dot(d2);
    const float f = d2.dot(r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        // two points
    } else if (a <= kTiny) {
        // The first segment is a point, so the answer is its projection onto the second, held
        // between the ends.
        t = Clamp01(f / e);
    } else {
        const float c = d1.dot(r);
        if (e <= kTiny) {
            s = Clamp01(-c / a);
        } else {
            const float b = d1.dot(d2);
            const float denom = a * e - b * b;
            // The denominator shrinks to zero as the segments become parallel. Any s on the first
            // segment then serves as a start, so 0 is taken and t is fitted to it.
            s = denom > kTiny ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                // Once t is held at an end, the old s no longer matches it and is solved again for
                // that end point. For (0,0,0)-(1,0,0) against (2,1,0)-(2,3,0), t comes out as
                // -0.5, is set to 0, and s becomes 1: the closest points are (1,0,0) and (2,1,0).
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Closest points of segment p0p1 and the box [-half, half], all in the box's frame. The squared
// distance along the segment is a sum over the axes of squared overhangs, each linear between
// the places where the segment crosses a face plane: piecewise quadratic, minimised piece by
// piece.
void SegmentBox(const btVector3& p0, const btVector3& p1, const btVector3& half, btVector3& onSeg,
                btVector3& onBox) {
    const btVector3 d = p1 - p0;
    // The two ends plus at most two face crossings on each of three axes.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.0f;
    cuts[n++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // A segment that runs along the face planes does not cross them, and the division below
        // would blow up.
        if (std::fabs(d[i]) <= kTiny)
            continue;
        for (float face : {half[i], -half[i]}) {
            const float s = (face - p0[i]) / d[i];
            if (s > 0.0f && s < 1.0f)
                cuts[n++] = s;
        }
    }
    for (int i = 1; i < n; ++i) {  // at most eight: insertion
        const float v = cuts[i];
        int k = i;
        for (; k > 0 && cuts[k - 1] > v; --k)
            cuts[k] = cuts[k - 1];
        cuts[k] = v;
    }
    float bestS = 0.0f;
    float best = 3.4e38f;
    for (int k = 0; k + 1 < n; ++k) {
        const float lo = cuts[k];
        const float hi = cuts[k + 1];
        if (hi - lo <= 0.0f && k > 0)
            continue;
        // No face plane is crossed inside a piece, so the side its middle lies on holds for the
        // whole piece.
        const float mid = 0.5f * (lo + hi);
        // Overhang on each axis: alpha + beta * s where the middle of the piece sticks out.
        float qa = 0.0f;  // g(s) = qa s^2 + 2 qb s + qc
        float qb = 0.0f;
        float qc = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float c = p0[i] + d[i] * mid;
            float alpha;
            float beta;
            if (c > half[i]) {
                alpha = p0[i] - half[i];
                beta = d[i];
            } else if (c < -half[i]) {
                alpha = -half[i] - p0[i];
                beta = -d[i];
            } else {
                continue;
            }
            qa += beta * beta;
            qb += alpha * beta;
            qc += alpha * alpha;
        }
        float s = lo;
        // With qa near zero the distance is constant over the piece and its start will do. For
        // half extents of 1 and a segment from (-3,2,0) to (1,2,0), the piece [0, 0.5] has qa 16,
        // qb -8, qc 5, so s is 0.5 and g is 1.
        if (qa > kTiny)
            s = std::min(std::max(-qb / qa, lo), hi);
        const float g = std::max(qa * s * s + 2.0f * qb * s + qc, 0.0f);
        // Strictly less, so the earliest of equal pieces stays: a segment that passes through the
        // box reports where it enters.
        if (g < best) {
            best = g;
            bestS = s;
        }
    }
    onSeg = p0 + d * bestS;
    onBox = btVector3(std::min(std::max(onSeg.x(), -half.x()), half.x()),
                      std::min(std::max(onSeg.y(), -half.y()), half.y()),
                      std::min(std::max(onSeg.z(), -half.z()), half.z()));
}

btVector3 AnyPerpendicular(const btVector3& v) {
    const btVector3 axis = std::fabs(v.x()) < 0.57f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    return v.cross(axis).normalized();
}

}  // namespace

CoreShape CoreShape::Sphere(const btVector3& centre, float radius) {
    // Equal ends make a segment of length zero, which the solvers accept, so spheres need no kind
    // of their own.
    return Capsule(centre, centre, radius);
}

CoreShape CoreShape::Capsule(const btVector3& a, const btVector3& b, float radius) {
    CoreShape c;
    c.kind = Kind::Segment;
    c.a = a;
    c.b = b;
    c.radius = radius;
    return c;
}

// The radius stays 0, so sums of radii hold for boxes without a special case.
CoreShape CoreShape::Box(const btTransform& pose, const btVector3& half) {
    CoreShape c;
    c.kind = Kind::Box;
    c.pose = pose;
    c.half = half;
    return c;
}

bool CoreShape::Of(const btCollisionShape& shape, const btTransform& pose, CoreShape& out) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // The margin is counted into the half extents, so the core is the full box.
            out = Box(pose, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out = Sphere(pose.getOrigin(), static_cast<const btSphereShape&>(shape).getRadius());
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 axis(0, 0, 0);
            // Bullet's half height leaves out the round caps. A capsule 2 high with radius 0.5
            // gives 0.5, so the segment ends lie 0.5 either side of the centre.
            axis[capsule.getUpAxis()] = capsule.getHalfHeight();
            const btVector3 along = pose.getBasis() * axis;
            out = Capsule(pose.getOrigin() - along, pose.getOrigin() + along, capsule.getRadius());
            return true;
        }
        default:
            return false;
    }
}

CoreShape CoreShape::Shifted(const btVector3& by) const {
    CoreShape c = *this;
    // Both forms are moved whatever the kind, which saves a branch.
    c.a += by;
    c.b += by;
    c.pose.getOrigin() += by;
    return c;
}

void CoreShape::Bounds(btVector3& min, btVector3& max) const {
    if (kind == Kind::Segment) {
        const btVector3 r(radius, radius, radius);
        min = a;
        min.setMin(b);
        max = a;
        max.setMax(b);
        min -= r;
        max += r;
        return;
    }
    const btMatrix3x3& m = pose.getBasis();
    // Each row holds one world axis seen from the box, so the absolute row times the half extents
    // is the reach along that axis. A cube of half extent 1 turned 45 degrees about y reaches
    // 1.414 in x and z.
    const btVector3 extent(m[0].absolute().dot(half), m[1].absolute().dot(half),
                           m[2].absolute().dot(half));
    min = pose.getOrigin() - extent;
    max = pose.getOrigin() + extent;
}

CoreContact CoreDistance(const CoreShape& segment, const CoreShape& other) {
    CoreContact c;
    if (other.kind == CoreShape::Kind::Segment) {
        SegmentSegment(segment.a, segment.b, other.a, other.b, c.onMoving, c.onStill);
    } else {
        // Solved in the box's frame, where its faces line up with the axes. The pose is taken as
        // rigid, so the points carried back keep their distance.
        const btTransform inverse = other.pose.inverse();
        btVector3 onSeg;
        btVector3 onBox;
        SegmentBox(inverse * segment.a, inverse * segment.b, other.half, onSeg, onBox);
        c.onMoving = other.pose * onSeg;
        c.onStill = other.pose * onBox;
    }
    c.distance = (c.onMoving - c.onStill).length();
    return c;
}

namespace {

// Separating axes of two boxes: their faces' normals and the crossings of their edges.
bool BoxesOverlap(const CoreShape& a, const CoreShape& b) {
    const btMatrix3x3& ma = a.pose.getBasis();
    const btMatrix3x3& mb = b.pose.getBasis();
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ma.getColumn(i).dot(mb.getColumn(j));
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;  // edges nearly parallel: no false gap
        }
    }
    // The offset between centres is expressed along a's axes, the frame in which the tests below
    // work.
    const btVector3 between = b.pose.getOrigin() - a.pose.getOrigin();
    const float t[3] = {between.dot(ma.getColumn(0)), between.dot(ma.getColumn(1)),
                        between.dot(ma.getColumn(2))};
    const btVector3& ha = a.half;
    const btVector3& hb = b.half;
    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        // Separated when the centres lie further apart than both reaches together. Aligned boxes
        // of half extent 1 are apart at 2.5 and still count as touching at exactly 2.
        if (std::fabs(t[i]) > ha[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j])
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The axis is the cross product of edge i of a and edge j of b. Both edges are
            // perpendicular to it and add nothing, so only the other two extents of each box
            // appear.
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb)
                return false;
        }
    }
    return true;
}

}  // namespace

bool CoresTouch(const CoreShape& a, const CoreShape& b) {
    if (a.kind == CoreShape::Kind::Segment)
        return CoreDistance(a, b).distance <= a.radius + b.radius;
    // CoreDistance needs a segment first, so the arguments swap; the closest points swap too, but
    // only the distance is used.
    if (b.kind == CoreShape::Kind::Segment)
        return CoreDistance(b, a).distance <= a.radius + b.radius;
    return BoxesOverlap(a, b);
}

bool SweepCore(const CoreShape& moving, const btVector3& delta, const CoreShape& still,
               CoreSweepHit& hit) {
    // Touches closer than this count as touching; well below any skin a controller keeps.
    constexpr float kTouch = 1e-4f;
    const float reach = moving.radius + still.radius;
    float t = 0.0f;
    // The gap is convex along the move, so each Newton step lands short of the first touch.
    for (int i = 0; i < 32; ++i) {
        // Shifted from the starting place each time, so rounding does not build up over the steps.
        const CoreContact c = CoreDistance(t > 0.0f ? moving.Shifted(delta * t) : moving, still);
        const float gap = c.distance - reach;
        // Crossing cores have no direction between them, so the normal is set against the move,
        // which then reads as running into the shape.
        btVector3 n = c.distance > 1e-6f ? (c.onMoving - c.onStill) / c.distance : -delta;
        if (c.distance <= 1e-6f && n.length2() > kTiny)
            n.normalize();
        // The last round accepts what it has as a touch: the steps approach from outside, so
        // stopping there is early and not too deep.
        if (gap <= kTouch || i == 31) {
            hit.fraction = t;
            hit.normal = n;
            hit.point = c.onStill + n * still.radius;
            return true;
        }
        const float closing = -n.dot(delta);
        if (closing <= 1e-9f)
            return false;  // parallel or leaving: the gap only grows from here
        // A sphere of radius 0.5 at x = 0 moving by 4 towards an equal one at x = 3 has gap 2 and
        // closing speed 4. So t becomes 0.5, the next gap is 0, and the hit has normal (-1,0,0) at
        // x = 2.5.
        t += gap / closing;
        // The steps do not pass the first touch, so going beyond 1 proves it lies after the end of
        // the move.
        if (t > 1.0f)
            return false;
    }
    return false;
}

bool CorePenetration(const CoreShape& moving, const CoreShape& still, float tolerance,
                     btVector3& push) {
    const CoreContact c = CoreDistance(moving, still);
    const float reach = moving.radius + still.radius;
    const float depth = reach - c.distance;
    if (depth <= tolerance)
        return false;
    if (c.distance > 1e-6f) {
        // With radii summing to 1 and cores 0.7 apart, the push is 0.3 along the line between the
        // closest points.
        push = (c.onMoving - c.onStill) / c.distance * depth;
        return true;
    }
    // The cores cross: out through the nearest face of a box, or sideways off a segment.
    if (still.kind == CoreShape::Kind::Box) {
        const btTransform inverse = still.pose.inverse();
        const btVector3 p0 = inverse * moving.a;
        const btVector3 p1 = inverse * moving.b;
        float bestTravel = 3.4e38f;
        btVector3 bestDir(0, 1, 0);
        for (int i = 0; i < 3; ++i) {
            // Travel that brings both ends past the face with room for the radius. For half extent
            // 1, reach 0.5 and ends at 0.2 and 1.2, going up takes 1.3 and going down 2.7.
            const float up = still.half[i] + reach - std::min(p0[i], p1[i]);
            const float down = still.half[i] + reach + std::max(p0[i], p1[i]);
            btVector3 axis(0, 0, 0);
            axis[i] = 1.0f;
            if (up < bestTravel) {
                bestTravel = up;
                bestDir = axis;
            }
            if (down < bestTravel) {
                bestTravel = down;
                bestDir = -axis;
            }
        }
        // Only the rotation is applied, since a push is a direction and not a place.
        push = still.pose.getBasis() * bestDir * bestTravel;
        return true;
    }
    const btVector3 d1 = moving.b - moving.a;
    const btVector3 d2 = still.b - still.a;
    btVector3 dir = d1.cross(d2);
    if (dir.length2() <= kTiny)
        dir = d2.length2() > kTiny ? AnyPerpendicular(d2) : btVector3(0, 1, 0);
    else
        dir.normalize();
    const btVector3 apart = (moving.a + moving.b - still.a - still.b) * 0.5f;
    // Points the push towards the side where the moving segment's middle already lies.
    if (dir.dot(apart) < 0.0f)
        dir = -dir;
    // Crossing cores are at distance zero, so the whole of both radii has to be covered.
    push = dir * reach;
    return true;
}

namespace {

// How far a core reaches from its centre along the vertical, radius left out.
float VerticalReach(const CoreShape& c) {
    if (c.kind != CoreShape::Kind::Box)
        return 0.5f * std::fabs(c.a.y() - c.b.y());
    // Row 1 holds the y of each box axis, so this is the same sum as the y extent in Bounds.
    const btMatrix3x3& r = c.pose.getBasis();
    return std::fabs(r[1][0]) * c.half.x() + std::fabs(r[1][1]) * c.half.y() +
           std::fabs(r[1][2]) * c.half.z();
}

float CentreY(const CoreShape& c) {
    return c.kind == CoreShape::Kind::Box ? c.pose.getOrigin().y() : 0.5f * (c.a.y() + c.b.y());
}

}  // namespace

float CoreShape::Bottom() const {
    // A capsule with ends at y 0.5 and 1.5 and radius 0.5 has centre 1 and reach 0.5, which puts
    // its bottom at 0 and its top at 2.
    return CentreY(*this) - VerticalReach(*this) - radius;
}

float CoreShape::Top() const {
    return CentreY(*this) + VerticalReach(*this) + radius;
}

int CoreShape::UprightAxis(float minCos) const {
    if (kind != Kind::Box)
        return -1;
    const btMatrix3x3& r = pose.getBasis();
    for (int k = 0; k < 3; ++k) {
        // The y of a unit axis is the cosine of its angle to the vertical, and the absolute value
        // lets it point down as well. With minCos 0.98, a tilt of 10 degrees (0.985) passes and
        // one of 20 (0.94) does not.
        if (std::fabs(r[1][k]) >= minCos)
            return k;
    }
    return -1;
}
