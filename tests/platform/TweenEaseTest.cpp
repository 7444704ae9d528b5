/*
 * Checks ease functions and keyframe curves as plain calculations, without an engine. Easing is
 * tested by limits that hold for every ease, by single known values, and by turning names into
 * eases and back. Curves are tested for their values between, at and outside the keys, and for the
 * message given on keys that cannot be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace {
TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : AllEases()) {
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-6f);
        EXPECT_EQ(EaseValue(e, -1.0f), EaseValue(e, 0.0f));  // progress is clamped
        EXPECT_EQ(EaseValue(e, 2.0f), EaseValue(e, 1.0f));
        // Eases may leave the range 0 to 1 on the way, as back and elastic do, so the limits here
        // are wider.
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            const float v = EaseValue(e, t);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GT(v, -0.6f);
            EXPECT_LT(v, 1.6f);
        }
    }
}

TEST(TweenEase, FamiliesHaveTheirShape) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Values follow from the formulas: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, InCirc at 0.6
    // is 1 - sqrt(1 - 0.36) = 0.2, and OutSine at 1/3 is the sine of 30 degrees, 0.5.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.0f / 3.0f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    }
    // Back dips below 0 before it rises; elastic overshoots 1 on the way out.
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(TweenEase, NamesParseBackInEveryCommonSpelling) {
    for (Ease e : AllEases()) {
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed)) << EaseName(e);
        EXPECT_EQ(parsed, e);
    }
    struct Case {
        const char* text;
        bool ok;
        Ease expected;
    };
    const Case cases[] = {
        {"OutQuad", true, Ease::OutQuad},  {"in-out-sine", true, Ease::InOutSine},
        {"linear", true, Ease::Linear},    {"IN_OUT_BOUNCE", true, Ease::InOutBounce},
        {"OutQuadd", false, Ease::Linear}, {"", false, Ease::Linear},
        {"Quad", false, Ease::Linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with an ease no row expects, so a failed parse that still wrote Linear would be
        // noticed.
        Ease out = Ease::InBack;
        EXPECT_EQ(ParseEase(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : Ease::InBack);  // untouched on failure
    }
}

TEST(AnimationCurve, HermiteBetweenKeysAndFlatOutside) {
    // Keys given out of order; a straight segment (matching tangents) then a flat-ended S.
    const AnimationCurve curve({{2, 3, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 0}});
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys().front().time, 0.0f);
    struct Case {
        float t;
        float expected;
    };
    // At 1.25 the segment from value 1 to 3 is a quarter through with flat tangents: 3 * 0.0625 -
    // 2 * 0.015625 = 0.15625, and 1 + 2 * 0.15625 = 1.3125.
    const Case cases[] = {
        {-1, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {1.5f, 2}, {1.25f, 1.3125f}, {2, 3}, {9, 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.t;
}

// An infinite tangent holds the left key's value right up to the next key's time. An empty curve
// gives 0, and a single key gives its value even before its time.
TEST(AnimationCurve, StepsOnInfiniteTangentsAndHandlesDegenerateCurves) {
    const AnimationCurve step({{0, 0, 0, INFINITY}, {1, 5, INFINITY, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve({{0.5f, 7, 0, 0}}).Evaluate(0.0f), 7.0f);
    EXPECT_NEAR(AnimationCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f, 1e-6f);
}

// Infinite tangents are accepted, as steps need them, while times and values must be finite. An
// empty result means the keys are accepted; otherwise the message carries the index of the bad
// key.
TEST(AnimationCurve, CheckKeysNamesTheBadKey) {
    EXPECT_FALSE(AnimationCurve::CheckKeys({{0, 0, 0, 0}, {1, 1, INFINITY, 0}}).has_value());
    EXPECT_EQ(AnimationCurve::CheckKeys({{0, 0, 0, 0}, {NAN, 1, 0, 0}}),
              "key 1: time is not a finite number");
    EXPECT_EQ(AnimationCurve::CheckKeys({{0, INFINITY, 0, 0}}),
              "key 0: value is not a finite number");
}
}  // namespace
