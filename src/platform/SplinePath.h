#pragma once
// Spline paths: a smooth curve through control points, read at a percent from 0 (start) to 1
// (end) that is proportional to length along the curve. Two paths laid over the same course
// therefore agree on what a percent means, whatever their control points.
//
//   SplinePath    the curve (a component; control points local to its object, results in world
//                 space). Centripetal Catmull-Rom through every point: no loops or cusps, and
//                 straight where its points are collinear. Optional path triggers at percents.
//   PathFollower  moves its object along a path (platform/PathFollower.h).
//   PathMesh      a track mesh extruded along a path, clipped to a percent range
//                 (platform/PathMesh.h).
//
// Up direction of a sample: world up (Y), made perpendicular to the curve, unless the path has
// an up list (one direction per control point, local to the object), which is interpolated along
// each segment instead. A vertical stretch with world up keeps a stable, arbitrary up.
//
// The arc-length table is built on the first query after the points or the object's transform
// change; queries between changes allocate nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class PathFollower;

// One evaluated point of a path, in world space.
struct PathSample {
    Vec3 position;
    Vec3 up = Vec3::up();
    Vec3 forward = Vec3::forward();
    Quat rotation;
    double percent = 0.0;

    Vec3 right() const { return Vec3::Cross(up, forward); }
};

// Which way a follower must cross a path trigger for it to fire.
enum class PathTriggerDirection { Forward, Backward, Both };

// Fires when a follower moves across `percent` (not when it is placed with SetPercent).
struct PathTrigger {
    std::string name;
    double percent = 0.0;
    PathTriggerDirection direction = PathTriggerDirection::Both;
    bool enabled = true;
    std::function<void(PathFollower&)> onCross;
};

enum class PathTravelDirection { Forward, Backward };

class SplinePath : public Component {
    TL_COMPONENT(SplinePath)

    // --- shape (local to the object)
    // Consecutive duplicate points are dropped. `ups` is empty (world up) or one per point.
    void SetPoints(std::vector<Vec3> points, std::vector<Vec3> ups = {});
    const std::vector<Vec3>& points() const { return _points; }
    const std::vector<Vec3>& ups() const { return _ups; }
    int pointCount() const { return static_cast<int>(_points.size()); }
    // Closed paths run from the last point back to the first; percents wrap.
    bool closed() const { return _closed; }
    void SetClosed(bool closed);
    // Table samples per segment between two control points; more is smoother percents.
    int samplesPerSegment() const { return _samplesPerSegment; }
    void SetSamplesPerSegment(int samples);
    // Grows with every change of shape or transform that moves the curve; meshes rebuild on it.
    uint64_t version() const;

    // --- evaluation (world space)
    // Percent is clamped to 0..1 (wrapped for closed paths). A path with fewer than two points
    // stands still at its object's position, facing its object's forward.
    PathSample Evaluate(double percent) const;
    void Evaluate(double percent, PathSample& out) const;
    Vec3 EvaluatePosition(double percent) const;
    // Closest point of the curve to `point` between the two percents.
    PathSample Project(Vec3 point, double from = 0.0, double to = 1.0) const;
    // Length in world units between two percents (from <= to).
    float CalculateLength(double from = 0.0, double to = 1.0) const;
    // Percent reached by travelling `distance` from `from`, stopping at the ends (wrapping on
    // closed paths).
    double Travel(double from, float distance,
                  PathTravelDirection direction = PathTravelDirection::Forward) const;

    // --- triggers
    std::vector<PathTrigger>& triggers() { return _triggers; }
    const std::vector<PathTrigger>& triggers() const { return _triggers; }
    PathTrigger& AddTrigger(std::string name, double percent,
                            std::function<void(PathFollower&)> onCross,
                            PathTriggerDirection direction = PathTriggerDirection::Both);
    // Calls every enabled trigger crossed moving from `from` to `to`: those in (from, to] going
    // forward, [to, from) going back, in the order they are met.
    void FireTriggersBetween(double from, double to, PathFollower& follower) const;

    // Bounds of what content may ask for: the sample table holds points x samplesPerSegment.
    static constexpr size_t kMaxPoints = 4096;
    static constexpr size_t kMaxSamples = 262'144;

    // Written straight into the members: a loaded or copied path has not built its table yet.
    TL_FIELDS(SplinePath, t) {
        t.Field("points", &SplinePath::_points).MaxItems(kMaxPoints).Position();
        t.Field("ups", &SplinePath::_ups).MaxItems(kMaxPoints);
        t.Field("closed", &SplinePath::_closed);
        t.Field("samplesPerSegment", &SplinePath::_samplesPerSegment).Range(2, 1024);
    }
    // Points must not repeat (a zero-length segment has no direction); ups are none or one each.
    void CheckContent(FieldContext& context) const;

private:
    struct TableEntry {
        double length;  // from the start of the path
        Vec3 position;  // world
    };

    int segmentCount() const;
    void EnsureTable() const;
    // Segment and parameter along it for a percent.
    void Locate(double percent, int& segment, float& t) const;
    double PercentAt(int segment, float t) const;
    Vec3 LocalPoint(int segment, float t) const;
    Vec3 LocalTangent(int segment, float t) const;
    // One segment's curve with its knot spacing worked out; the last one used is kept, since
    // the evaluations of a frame mostly fall on the same segment.
    struct SegmentCurve {
        int segment = -1;
        uint64_t shapeVersion = 0;
        double p[4][3] = {};
        double t1 = 0, t2 = 0, t3 = 0;  // knots; t0 = 0
        void At(double u, double out[3]) const;
    };
    const SegmentCurve& CurveOf(int segment) const;
    Vec3 ControlPoint(int index) const;
    double Normalize(double percent) const;

    std::vector<Vec3> _points;
    std::vector<Vec3> _ups;
    bool _closed = false;
    int _samplesPerSegment = 24;
    std::vector<PathTrigger> _triggers;

    uint64_t _shapeVersion = 1;
    mutable uint64_t _tableShapeVersion = 0;
    mutable Mat4 _tableMatrix;
    mutable uint64_t _transformVersion = 0;
    mutable std::vector<TableEntry> _table;  // (segments × samples + 1) entries
    mutable SegmentCurve _curve;
};
