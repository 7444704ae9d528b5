/*
 * Turns control points into a world-space curve that is read by a percent proportional to length.
 * The setters raise a shape version. Curve queries first run EnsureTable, which resamples the
 * curve when that version or the object's matrix has changed; Locate then turns a percent into a
 * segment and parameter, and LocalPoint and LocalTangent evaluate the spline there. The table and
 * the last used curve are caches written from const methods, so one path must not be queried from
 * two threads at once. Triggers stay outside all this and are matched on their percents alone.
 */
#include "platform/SplinePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Log.h"

namespace {

// The curve is evaluated in double precision: percents are doubles, and long tracks would lose
// the last few centimetres of a float parameter.
struct D3 {
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit D3(Vec3 v) : x(v.x), y(v.y), z(v.z) {}
    Vec3 ToVec3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Compares bytes, not values: 0.0 against -0.0 counts as a change and costs one rebuild, while an
// unchanged NaN matches itself and so does not force a rebuild on every query.
bool SameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

}  // namespace

// --- shape

void SplinePath::SetPoints(std::vector<Vec3> points, std::vector<Vec3> ups) {
    if (!ups.empty() && ups.size() != points.size()) {
        Log::Errorf("SplinePath on {}: {} up directions for {} points; using world up",
                    sceneObject().path(), ups.size(), points.size());
        ups.clear();
    }
    // A zero-length segment has no direction; drop repeated points (and their ups).
    std::vector<Vec3> keptPoints;
    std::vector<Vec3> keptUps;
    keptPoints.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // Measured from the last point kept, not the previous input, so a run of tiny steps
        // collapses until one lies 1e-5 away from it. Skipping a point together with its up keeps
        // both lists aligned by index, which Evaluate relies on.
        if (!keptPoints.empty() && Vec3::Distance(keptPoints.back(), points[i]) < 1e-5f)
            continue;
        keptPoints.push_back(points[i]);
        if (!ups.empty())
            keptUps.push_back(ups[i].normalized());
    }
    _points = std::move(keptPoints);
    _ups = std::move(keptUps);
    ++_shapeVersion;
}

void SplinePath::SetClosed(bool closed) {
    if (closed == _closed)
        return;
    _closed = closed;
    ++_shapeVersion;
}

void SplinePath::SetSamplesPerSegment(int samples) {
    // Clamped before the comparison, so asking for 5000 when 1024 is already set leaves the table
    // valid.
    samples = std::clamp(samples, 2, 1024);
    if (samples == _samplesPerSegment)
        return;
    _samplesPerSegment = samples;
    ++_shapeVersion;
}

uint64_t SplinePath::version() const {
    // A move of the object is noticed only in EnsureTable, so it has to run before the sum is
    // read. Neither counter ever goes down, so the sum changes whenever one of them does.
    EnsureTable();
    return _shapeVersion + _transformVersion;
}

int SplinePath::segmentCount() const {
    const int n = pointCount();
    if (n < 2)
        return 0;
    // A closed pair of points would run back over itself; treat it as open.
    return _closed && n > 2 ? n : n - 1;
}

// Segment s runs from point s to s + 1 and also needs a neighbour on each side, so index ranges
// from -1 to n. At least two points are required; below that the table is empty and the queries
// stop before they get here.
Vec3 SplinePath::ControlPoint(int index) const {
    const int n = pointCount();
    // Equal only on a closed path. The second modulo handles negatives: with 5 points, index -1
    // gives 4 and index 5 gives 0.
    if (segmentCount() == n)
        return _points[static_cast<size_t>(((index % n) + n) % n)];
    // Open ends continue straight, so the first and last segments do not bend towards nothing.
    if (index < 0)
        return _points[0] * 2.0f - _points[1];
    if (index >= n)
        return _points[static_cast<size_t>(n - 1)] * 2.0f - _points[static_cast<size_t>(n - 2)];
    return _points[static_cast<size_t>(index)];
}

// Centripetal Catmull-Rom (alpha = 0.5) between the middle two points, at u in 0..1 (Barry and
// Goldman's pyramid). Knot spacing by the square root of the chord keeps the curve free of loops
// and cusps.
void SplinePath::SegmentCurve::At(double u, double out[3]) const {
    // Maps u onto the middle knot span. At u = 0 the pyramid reduces to p[1] and at u = 1 to p[2],
    // which is why neighbouring segments meet at their shared control point.
    const double t = t1 + (t2 - t1) * u;
    for (int k = 0; k < 3; ++k) {
        const double a1 = (p[0][k] * (t1 - t) + p[1][k] * t) / t1;
        const double a2 = (p[1][k] * (t2 - t) + p[2][k] * (t - t1)) / (t2 - t1);
        const double a3 = (p[2][k] * (t3 - t) + p[3][k] * (t - t2)) / (t3 - t2);
        const double b1 = (a1 * (t2 - t) + a2 * t) / t2;
        const double b2 = (a2 * (t3 - t) + a3 * (t - t1)) / (t3 - t1);
        out[k] = (b1 * (t2 - t) + b2 * (t - t1)) / (t2 - t1);
    }
}

// The result refers to the single cached curve: a call for another segment overwrites it, so it
// must be used up before the next one is asked for.
const SplinePath::SegmentCurve& SplinePath::CurveOf(int segment) const {
    if (_curve.segment == segment && _curve.shapeVersion == _shapeVersion)
        return _curve;
    D3 q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = D3(ControlPoint(segment - 1 + i));
        _curve.p[i][0] = q[i].x;
        _curve.p[i][1] = q[i].y;
        _curve.p[i][2] = q[i].z;
    }
    // The floor keeps the knots apart, since At divides by their differences. Chords of 4, 9 and 4
    // give t1 = 2, t2 = 5 and t3 = 7.
    auto knot = [](D3 a, D3 b) { return std::max(std::sqrt((b - a).Length()), 1e-9); };
    _curve.t1 = knot(q[0], q[1]);
    _curve.t2 = _curve.t1 + knot(q[1], q[2]);
    _curve.t3 = _curve.t2 + knot(q[2], q[3]);
    _curve.segment = segment;
    _curve.shapeVersion = _shapeVersion;
    return _curve;
}

Vec3 SplinePath::LocalPoint(int segment, float t) const {
    double p[3];
    CurveOf(segment).At(t, p);
    return Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

// Takes the direction from two curve points h either side of t, or from one side only at a
// segment's ends, where the parameter is clamped to 0..1. The difference is not divided by the
// step because only its direction is kept.
Vec3 SplinePath::LocalTangent(int segment, float t) const {
    const SegmentCurve& curve = CurveOf(segment);
    const double h = 1e-4;
    double a[3];
    double b[3];
    curve.At(std::max(0.0, static_cast<double>(t) - h), a);
    curve.At(std::min(1.0, static_cast<double>(t) + h), b);
    const D3 d(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    const Vec3 tangent = d.ToVec3().normalized();
    // When the two samples coincide there is no direction to normalize, and the path's first chord
    // stands in.
    return tangent.sqrMagnitude() > 0.0f ? tangent : (_points[1] - _points[0]).normalized();
}

void SplinePath::EnsureTable() const {
    const Mat4& world = sceneObject().localToWorldMatrix();
    const bool moved = !SameMatrix(world, _tableMatrix);
    // The table's version starts at 0 and the shape's at 1, so the first query builds the table
    // even if the matrix happens to match.
    if (!moved && _tableShapeVersion == _shapeVersion)
        return;
    if (moved)
        ++_transformVersion;
    _tableMatrix = world;
    _tableShapeVersion = _shapeVersion;
    const int segments = segmentCount();
    const int n = _samplesPerSegment;
    _table.clear();
    // An empty table is how the queries recognise a path without segments. The matrix and version
    // are already stored, so this case is not worked through again on each query.
    if (segments == 0)
        return;
    // Entry i stands for curve parameter i / n, counted in segments: with 24 samples, entry 30
    // lies at 1.25, a quarter into segment 1. Locate depends on this even spacing. Three such
    // segments make 73 entries.
    _table.reserve(static_cast<size_t>(segments * n + 1));
    double length = 0.0;
    // Points are transformed before they are measured, so the lengths include the object's scale.
    Vec3 previous = world.MultiplyPoint(LocalPoint(0, 0.0f));
    _table.push_back({0.0, previous});
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= n; ++k) {
            const Vec3 p = world.MultiplyPoint(LocalPoint(s, static_cast<float>(k) / n));
            length += (D3(p) - D3(previous)).Length();
            _table.push_back({length, p});
            previous = p;
        }
    }
}

double SplinePath::Normalize(double percent) const {
    if (!std::isfinite(percent))
        return 0.0;
    if (segmentCount() == pointCount() && pointCount() > 2) {
        // Exactly 1 has to stay 1: the floor below would turn it into 0, and the length of a
        // closed path from 0 to 1 would come out as 0.
        if (percent >= 0.0 && percent <= 1.0)
            return percent;
        return percent - std::floor(percent);
    }
    return std::clamp(percent, 0.0, 1.0);
}

// Finds the table step by binary search on length, then refines the parameter on the curve itself.
// The table must be current and not empty, which the callers see to first.
void SplinePath::Locate(double percent, int& segment, float& t) const {
    const int n = _samplesPerSegment;
    const double total = _table.back().length;
    const double target = Normalize(percent) * total;
    // First entry whose length exceeds the target; the sample interval ends there.
    auto it = std::upper_bound(_table.begin(), _table.end(), target,
                               [](double v, const TableEntry& e) { return v < e.length; });
    size_t hi = static_cast<size_t>(it - _table.begin());
    // No entry is longer than the target: the percent is 1, or the whole path has zero length.
    // Both give the end of the last segment.
    if (hi >= _table.size()) {
        segment = segmentCount() - 1;
        t = 1.0f;
        return;
    }
    if (hi == 0)
        hi = 1;
    const TableEntry& a = _table[hi - 1];
    const TableEntry& b = _table[hi];
    const double need = target - a.length;
    const double span = b.length - a.length;
    // The curve's speed varies inside a table step, so linear interpolation of the parameter is
    // off by millimetres; a few false-position steps on the chord from `a` make it exact on
    // straight stretches and far finer on curves.
    double lo = static_cast<double>(hi - 1) / n;
    double hiParam = static_cast<double>(hi) / n;
    // Length error at each end of the bracket: zero or less at lo, above zero at hiParam. Each
    // step replaces the end with the same sign, so the solution stays enclosed. With need = 2 and
    // span = 5 the errors start at -2 and 3, and the first guess lies 2/5 of the way along.
    double fLo = -need;
    double fHi = span - need;
    double global = span > 0.0 ? lo + (hiParam - lo) * (need / span) : lo;
    for (int i = 0; i < 4 && span > 0.0 && fHi - fLo > 0.0; ++i) {
        global = lo + (hiParam - lo) * (-fLo / (fHi - fLo));
        // The whole part of global is the segment and the rest is the parameter within it. The cap
        // keeps a value equal to the segment count on the last segment, with parameter 1.
        const int seg = std::min(static_cast<int>(global), segmentCount() - 1);
        const Vec3 p =
            _tableMatrix.MultiplyPoint(LocalPoint(seg, static_cast<float>(global - seg)));
        const double f = (D3(p) - D3(a.position)).Length() - need;
        if (std::fabs(f) < 1e-9)
            break;
        if (f < 0.0) {
            lo = global;
            fLo = f;
        } else {
            hiParam = global;
            fHi = f;
        }
    }
    segment = std::min(static_cast<int>(global), segmentCount() - 1);
    t = static_cast<float>(global - segment);
}

double SplinePath::PercentAt(int segment, float t) const {
    const double total = _table.back().length;
    if (total <= 0.0)
        return 0.0;
    const double global = (segment + static_cast<double>(t)) * _samplesPerSegment;
    const size_t i = std::min(static_cast<size_t>(global), _table.size() - 2);
    const double frac = global - static_cast<double>(i);
    return (_table[i].length + (_table[i + 1].length - _table[i].length) * frac) / total;
}

// --- evaluation

PathSample SplinePath::Evaluate(double percent) const {
    PathSample sample;
    Evaluate(percent, sample);
    return sample;
}

void SplinePath::Evaluate(double percent, PathSample& out) const {
    EnsureTable();
    const SceneObject& object = sceneObject();
    if (_table.empty()) {
        out.position = object.position();
        out.rotation = object.rotation();
        out.forward = object.forward();
        out.up = object.up();
        out.percent = 0.0;
        return;
    }
    int segment = 0;
    float t = 0.0f;
    Locate(percent, segment, t);
    const Mat4& world = _tableMatrix;
    out.position = world.MultiplyPoint(LocalPoint(segment, t));
    const Vec3 forward = world.MultiplyVector(LocalTangent(segment, t)).normalized();
    Vec3 up = Vec3::up();
    if (!_ups.empty()) {
        const size_t a = static_cast<size_t>(segment);
        // The last segment of a closed path blends towards the first up, hence the modulo.
        const size_t b = (a + 1) % _ups.size();
        up = world.MultiplyVector(Vec3::Lerp(_ups[a], _ups[b], t)).normalized();
    }
    out.rotation = Quat::LookRotation(forward, up);
    // Read back from the rotation so that all three agree: the up passed in need not be
    // perpendicular to the curve.
    out.forward = out.rotation * Vec3::forward();
    out.up = out.rotation * Vec3::up();
    out.percent = Normalize(percent);
}

Vec3 SplinePath::EvaluatePosition(double percent) const {
    EnsureTable();
    if (_table.empty())
        return sceneObject().position();
    int segment = 0;
    float t = 0.0f;
    Locate(percent, segment, t);
    return _tableMatrix.MultiplyPoint(LocalPoint(segment, t));
}

// Picks the nearest chord of the table, then narrows down on the curve around it. A reversed pair
// is swapped, so 0.9 to 0.1 searches 0.1 to 0.9, even on a closed path.
PathSample SplinePath::Project(Vec3 point, double from, double to) const {
    EnsureTable();
    if (_table.size() < 2)
        return Evaluate(0.0);
    from = Normalize(from);
    to = Normalize(to);
    if (from > to)
        std::swap(from, to);
    const double total = _table.back().length;
    // Coarse: the closest point on the polyline of table samples.
    double best = from;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < _table.size(); ++i) {
        const double pa = _table[i].length / total;
        const double pb = _table[i + 1].length / total;
        if (pb < from || pa > to)
            continue;
        const Vec3 a = _table[i].position;
        const Vec3 ab = _table[i + 1].position - a;
        const float len2 = ab.sqrMagnitude();
        double u = len2 > 0.0f ? Vec3::Dot(point - a, ab) / len2 : 0.0;
        double p = std::clamp(pa + std::clamp(u, 0.0, 1.0) * (pb - pa), from, to);
        // p may have been pulled into the range, so u is worked out again to measure the distance
        // at the point really allowed. For a chord from 0.2 to 0.3 with from = 0.25, u = 0.1 gives
        // p = 0.21, which becomes 0.25, and u becomes 0.5.
        u = pb > pa ? (p - pa) / (pb - pa) : 0.0;
        const double d = (D3(point) - D3(a + ab * static_cast<float>(u))).Length();
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    // Fine: on the curve itself, within a table step either side.
    const double step = 1.0 / (static_cast<double>(_table.size()) - 1.0);
    double lo = std::max(from, best - step);
    double hi = std::min(to, best + step);
    auto distance = [&](double p) { return (D3(EvaluatePosition(p)) - D3(point)).Length(); };
    // Ternary search: each pass drops the outer third on the farther side, so 40 passes shrink the
    // window about ten million times. It expects a single minimum inside the window.
    for (int i = 0; i < 40 && hi - lo > 1e-12; ++i) {
        const double m1 = lo + (hi - lo) / 3.0;
        const double m2 = hi - (hi - lo) / 3.0;
        if (distance(m1) < distance(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return Evaluate((lo + hi) * 0.5);
}

float SplinePath::CalculateLength(double from, double to) const {
    EnsureTable();
    if (_table.empty())
        return 0.0f;
    // Percent is proportional to length, so the difference is enough: 0.25 to 0.75 of a path 200
    // long is 100, in either order.
    return static_cast<float>(std::fabs(Normalize(to) - Normalize(from)) * _table.back().length);
}

double SplinePath::Travel(double from, float distance, PathTravelDirection direction) const {
    EnsureTable();
    if (_table.empty() || _table.back().length <= 0.0)
        return Normalize(from);
    const double sign = direction == PathTravelDirection::Forward ? 1.0 : -1.0;
    // From 0.9 on a path 200 long, 40 forward gives 1.1, which ends at 1 on an open path and at
    // 0.1 on a closed one.
    return Normalize(Normalize(from) + sign * distance / _table.back().length);
}

// --- triggers

PathTrigger& SplinePath::AddTrigger(std::string name, double percent,
                                    std::function<void(PathFollower&)> onCross,
                                    PathTriggerDirection direction) {
    _triggers.push_back(PathTrigger{std::move(name), percent, direction, true, std::move(onCross)});
    // The reference holds only until the vector reallocates, which a later AddTrigger can cause.
    return _triggers.back();
}

// Each round scans for the nearest trigger beyond the last one fired. Going from 0.2 to 0.6 with
// triggers at 0.5, 0.3 and 0.5 fires indices 1, 0, 2. Direction comes only from comparing the two
// percents, so 0.95 to 0.05 counts as going back, on closed paths too.
void SplinePath::FireTriggersBetween(double from, double to, PathFollower& follower) const {
    if (from == to)
        return;
    const bool forward = to > from;
    // Triggers are few; pick them in crossing order without sorting into a buffer. Indices, not
    // iterators: a callback may add triggers.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    double last = from;
    size_t lastIndex = 0;  // unused until one has fired: a trigger at `from` is out of range
    for (;;) {
        size_t next = kNone;
        // Scanned afresh after each callback, so a trigger that a callback disables, or adds
        // further ahead in the range, is taken into account within the same move.
        for (size_t i = 0; i < _triggers.size(); ++i) {
            const PathTrigger& tr = _triggers[i];
            if (!tr.enabled || !tr.onCross)
                continue;
            if (tr.direction ==
                (forward ? PathTriggerDirection::Backward : PathTriggerDirection::Forward)) {
                continue;
            }
            const double p = tr.percent;
            const bool inRange = forward ? (p > from && p <= to) : (p < from && p >= to);
            if (!inRange)
                continue;
            // Strictly after the last one fired (ties in list order), nearest first.
            const bool after = p == last ? i > lastIndex : (forward ? p > last : p < last);
            if (!after)
                continue;
            if (next == kNone) {
                next = i;
                continue;
            }
            const double q = _triggers[next].percent;
            if (forward ? p < q : p > q)
                next = i;
        }
        if (next == kNone)
            return;
        last = _triggers[next].percent;
        lastIndex = next;
        // Copy: the callback may add triggers and move the vector.
        const std::function<void(PathFollower&)> call = _triggers[next].onCross;
        call(follower);
    }
}
