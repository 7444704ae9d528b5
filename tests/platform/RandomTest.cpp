/*
 * Checks the static random generator by seeding it and then drawing: values must keep to their
 * bounds, and the seed alone must decide the sequence.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/Random.h"

TEST(Random, RangesStayInsideTheirBoundsAndCoverThem) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);  // the upper bound is exclusive
        seen.insert(v);
        const float f = Random::Range(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
    }
    // The five values are -2, -1, 0, 1 and 2. The fixed seed makes the 2000 draws repeat, so this
    // cannot fail by chance on some runs only.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its lower bound";
}

TEST(Random, ASeedRepeatsItsSequence) {
    auto draw = [](uint64_t seed) {
        Random::InitState(seed);
        std::vector<float> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(Random::value());
        return v;
    };
    EXPECT_EQ(draw(99), draw(99));
    EXPECT_NE(draw(99), draw(100));
}
