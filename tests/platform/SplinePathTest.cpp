/*
 * Checks a curve through control points on which a place is given as a percent from 0 to 1,
 * measured by length and not by point count. Evaluate turns a percent into a position and a frame,
 * Project turns a point in space back into a percent, and Travel shifts a percent by a distance.
 * The expected values come from shapes with a known answer, such as straight lines and a quarter
 * circle, or from a brute-force search. Paths are components on scene objects, so the tests run
 * with an engine alive and read results in world space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SplinePath.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Points on a quarter circle of radius 10 in the XZ plane, from (10,0,0) to (0,0,10).
std::vector<Vec3> QuarterCircle(int points) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        // Dividing by points - 1 puts the last point at 90 degrees; 9 points lie 11.25 degrees
        // apart. points must be at least 2, since 1 would divide by zero.
        const float a = static_cast<float>(i) / static_cast<float>(points - 1) * MathF::PI * 0.5f;
        out.push_back({10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)});
    }
    return out;
}

class SplinePathTest : public ::testing::Test {
protected:
    // Each call makes an object of its own, so a test can hold several paths. Without ups the
    // frame is built from world up.
    SplinePath& MakePath(std::vector<Vec3> points, std::vector<Vec3> ups = {}) {
        SceneObject& o = SceneObject::Create("Path");
        SplinePath& path = o.AddComponent<SplinePath>();
        path.SetPoints(std::move(points), std::move(ups));
        return path;
    }

    Engine engine;
};

}  // namespace

TEST_F(SplinePathTest, PercentIsProportionalToLength) {
    // A long and a short straight segment: a parameter per control point would put 0.5 at the
    // middle point (x = 10); by length it is at x = 6.
    SplinePath& path = MakePath({{0, 0, 0}, {10, 0, 0}, {12, 0, 0}});
    EXPECT_NEAR(path.CalculateLength(), 12.0f, 1e-3f);
    const double percents[] = {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0};
    for (double p : percents) {
        SCOPED_TRACE(p);
        ExpectNear(path.EvaluatePosition(p), {static_cast<float>(12.0 * p), 0, 0}, 2e-3f);
        EXPECT_NEAR(path.Evaluate(p).percent, p, 1e-12);
    }
    EXPECT_NEAR(path.CalculateLength(0.25, 0.75), 6.0f, 1e-3f);
}

TEST_F(SplinePathTest, PathsOverTheSameCourseShareTheirParametrisation) {
    struct Case {
        const char* name;
        std::vector<Vec3> a;
        std::vector<Vec3> b;
        // The widest gap allowed on each axis between the two paths at the same percent.
        float tolerance;
    };
    const Case cases[] = {
        {"straight, points spaced differently",
         {{0, 0, 0}, {20, 0, 0}},
         {{0, 0, 0}, {2, 0, 0}, {15, 0, 0}, {20, 0, 0}},
         2e-3f},
        // Both approximate the same circle; a denser one only follows it more closely.
        {"quarter circle, 9 and 17 points", QuarterCircle(9), QuarterCircle(17), 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplinePath& a = MakePath(c.a);
        SplinePath& b = MakePath(c.b);
        for (int i = 0; i <= 20; ++i) {
            const double p = i / 20.0;
            SCOPED_TRACE(p);
            ExpectNear(a.EvaluatePosition(p), b.EvaluatePosition(p), c.tolerance);
        }
    }
}

TEST_F(SplinePathTest, PercentRunsEvenlyRoundACurve) {
    // On a circle, equal percents are equal angles (the ends, which continue straight, stray by
    // a few centimetres).
    SplinePath& path = MakePath(QuarterCircle(9));
    EXPECT_NEAR(path.CalculateLength(), 10.0f * MathF::PI * 0.5f, 0.01f);
    for (int i = 0; i <= 20; ++i) {
        const double p = i / 20.0;
        SCOPED_TRACE(p);
        const float a = static_cast<float>(p) * MathF::PI * 0.5f;
        ExpectNear(path.EvaluatePosition(p), {10.0f * std::cos(a), 0, 10.0f * std::sin(a)}, 0.03f);
    }
}

TEST_F(SplinePathTest, SampleFrameFollowsTheCurve) {
    SplinePath& path = MakePath({{0, 0, 0}, {5, 1, 5}, {10, 0, 0}, {15, 2, 8}});
    for (int i = 0; i <= 10; ++i) {
        // Runs from 0.02 to 0.98, so the points 1e-4 to either side stay on the path and give a
        // two-sided slope.
        const double p = 0.02 + 0.96 * i / 10.0;
        SCOPED_TRACE(p);
        const PathSample s = path.Evaluate(p);
        const Vec3 tangent =
            (path.EvaluatePosition(p + 1e-4) - path.EvaluatePosition(p - 1e-4)).normalized();
        // A dot product of 0.9999 allows about 0.8 degrees between the two.
        EXPECT_GT(Vec3::Dot(s.forward, tangent), 0.9999f);
        EXPECT_NEAR(Vec3::Dot(s.up, s.forward), 0.0f, 1e-4f);
        EXPECT_GT(s.up.y, 0.0f) << "world up, made perpendicular";
        ExpectNear(s.rotation * Vec3::forward(), s.forward, 1e-4f);
        ExpectNear(s.rotation * Vec3::up(), s.up, 1e-4f);
    }
    // A flat path keeps world up exactly.
    const PathSample flat = MakePath({{0, 0, 0}, {0, 0, 10}, {5, 0, 20}}).Evaluate(0.6);
    ExpectNear(flat.up, Vec3::up(), 1e-5f);
}

TEST_F(SplinePathTest, UpListBanksTheFrame) {
    // Up tilted 45 degrees towards +X, about (0.707, 0.707, 0).
    const Vec3 banked = Vec3(1, 1, 0).normalized();
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {Vec3::up(), banked, banked});
    ExpectNear(path.Evaluate(0.0).up, Vec3::up(), 1e-4f);
    ExpectNear(path.Evaluate(1.0).up, banked, 1e-4f);
    // 0.75 is midway between the last two points, which share the same up.
    ExpectNear(path.Evaluate(0.75).up, banked, 1e-4f);
    // Halfway along the first segment the up lies between the two.
    const Vec3 mid = path.Evaluate(0.25).up;
    // Loose limits, 0.1 to about 0.607, ask for a blend without fixing its exact form.
    EXPECT_GT(mid.x, 0.1f);
    EXPECT_LT(mid.x, banked.x - 0.1f);
}

TEST_F(SplinePathTest, ResultsAreInWorldSpaceAndFollowTheObject) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}});
    const uint64_t before = path.version();
    ExpectNear(path.EvaluatePosition(0.5), {0, 0, 5}, 1e-4f);

    SceneObject& o = path.sceneObject();
    o.SetPosition({100, 0, 0});
    o.SetRotation(Quat::Euler(0, 90, 0));  // local forward (Z) becomes world right (X)
    o.SetLocalScale({2, 2, 2});
    // Moving the object raises the version too, so code that keeps results from the path can tell
    // they are stale.
    EXPECT_GT(path.version(), before);
    // The local (0, 0, 5) is scaled to 10, turned onto X and moved by 100.
    ExpectNear(path.EvaluatePosition(0.5), {110, 0, 0}, 1e-3f);
    ExpectNear(path.Evaluate(0.5).forward, Vec3::right(), 1e-4f);
    EXPECT_NEAR(path.CalculateLength(), 20.0f, 1e-3f);
}

TEST_F(SplinePathTest, ProjectFindsTheClosestPoint) {
    SplinePath& path = MakePath(QuarterCircle(6));
    // Brute force over a dense set of percents.
    auto closest = [&](Vec3 q, double from, double to) {
        double best = from;
        float bestDistance = std::numeric_limits<float>::max();
        // Steps of 1/20000 of the range are far finer than the 1e-3 the results are compared with.
        for (int i = 0; i <= 20000; ++i) {
            const double p = from + (to - from) * i / 20000.0;
            const float d = Vec3::Distance(path.EvaluatePosition(p), q);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        return best;
    };
    struct Case {
        Vec3 point;
        double from;
        double to;
    };
    // In the last case (12, 0, 3) lies at about 14 degrees, near percent 0.16, so a range from 0.5
    // has its closest point at 0.5.
    const Case cases[] = {
        {{12, 0, 3}, 0.0, 1.0},   // outside the arc
        {{3, 2, 4}, 0.0, 1.0},    // inside and above
        {{20, 0, -5}, 0.0, 1.0},  // beyond the start: the start itself
        {{0, 0, 15}, 0.0, 1.0},   // beyond the end
        {{12, 0, 3}, 0.5, 1.0},   // the closest point is outside the range: its edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        const PathSample s = path.Project(c.point, c.from, c.to);
        const double expected = closest(c.point, c.from, c.to);
        EXPECT_NEAR(s.percent, expected, 1e-3);
        // Checks the returned position as well, which a right percent alone would not vouch for.
        EXPECT_NEAR(Vec3::Distance(s.position, c.point),
                    Vec3::Distance(path.EvaluatePosition(expected), c.point), 1e-3f);
    }
}

TEST_F(SplinePathTest, TravelMovesByDistance) {
    SplinePath& open = MakePath({{0, 0, 0}, {10, 0, 0}, {12, 0, 0}});
    SplinePath& loop = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    loop.SetClosed(true);
    // Measured after closing, which adds the stretch from the last point back to the first.
    const float loopLength = loop.CalculateLength();
    struct Case {
        const SplinePath* path;
        double from;
        float distance;
        PathTravelDirection direction;
        double expected;
    };
    // Distance over length gives the change in percent: 3 / 12 = 0.25. A negative distance
    // reverses the direction. On the loop 0.9 + 0.2 = 1.1 wraps to 0.1, while the open path would
    // stop at 1.
    const Case cases[] = {
        {&open, 0.25, 3.0f, PathTravelDirection::Forward, 0.5},
        {&open, 0.5, 3.0f, PathTravelDirection::Backward, 0.25},
        {&open, 0.5, -3.0f, PathTravelDirection::Forward, 0.25},
        {&open, 0.9, 5.0f, PathTravelDirection::Forward, 1.0},               // stops at the end
        {&open, 0.1, 5.0f, PathTravelDirection::Backward, 0.0},              // and at the start
        {&loop, 0.9, loopLength * 0.2f, PathTravelDirection::Forward, 0.1},  // wraps
        {&loop, 0.1, loopLength * 0.2f, PathTravelDirection::Backward, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.distance);
        EXPECT_NEAR(c.path->Travel(c.from, c.distance, c.direction), c.expected, 1e-6);
    }
    // The closed path joins up smoothly: the end is the start.
    ExpectNear(loop.EvaluatePosition(1.0), loop.EvaluatePosition(0.0), 1e-4f);
    EXPECT_NEAR(loop.Evaluate(1.25).percent, 0.25, 1e-12);
}

TEST_F(SplinePathTest, DegenerateShapesDoNotBreak) {
    SceneObject& o = SceneObject::Create("Lonely");
    o.SetPosition({1, 2, 3});
    // With no points the path is a single spot at its object: its length is 0, and travelling
    // leaves the percent unchanged, though no distance can be turned into a share of that length.
    SplinePath& none = o.AddComponent<SplinePath>();
    ExpectNear(none.EvaluatePosition(0.5), {1, 2, 3}, 1e-6f);
    EXPECT_EQ(none.CalculateLength(), 0.0f);
    EXPECT_EQ(none.Travel(0.3, 10.0f), 0.3);
    ExpectNear(none.Project({9, 9, 9}).position, {1, 2, 3}, 1e-6f);

    // Repeated points collapse; the rest is a plain straight line.
    SplinePath& repeated = MakePath({{0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0, 0, 4}});
    EXPECT_EQ(repeated.pointCount(), 2);
    ExpectNear(repeated.EvaluatePosition(0.5), {0, 0, 2}, 1e-4f);
    // A percent that is not a number must still give a finite position.
    EXPECT_TRUE(std::isfinite(repeated.Evaluate(std::nan("")).position.z));

    LogCapture log;
    // One up for two points cannot be matched up, so the whole list is dropped with one message
    // and the path is left without ups.
    SplinePath& badUps = MakePath({{0, 0, 0}, {0, 0, 4}}, {Vec3::up()});
    EXPECT_TRUE(badUps.ups().empty());
    EXPECT_EQ(log.CountContaining("SplinePath on Path: 1 up directions for 2 points"), 1);
}
