// The shared helpers.

#include <gtest/gtest.h>

#include <map>

#include "common/shared.h"

namespace {

// A full turn is added or taken off at most once, then the result is clamped: 400 becomes 40,
// while -730 becomes -370, still out of range, and ends at -360.
TEST(Shared, ClampAngleWrapsOnceThenClamps) {
    struct C {
        float in, min, max, out;
    };
    for (C c : {C{-370, -360, 360, -10}, C{370, -360, 360, 10}, C{80, -70, 70, 70}, C{-80, -70, 70, -70},
                C{-730, -360, 360, -360}, C{45, -70, 70, 45}, C{400, -70, 70, 40}})
        EXPECT_FLOAT_EQ(ClampAngle(c.in, c.min, c.max), c.out) << c.in;
}

TEST(Shared, PickWithoutRepeatNeverRepeatsAndReachesEveryOtherEntry) {
    // A fixed seed on the shared generator makes the 2000 picks repeatable.
    engine::Random::generator().reseed(3);
    std::vector<int> clips = {10, 11, 12, 13, 14};
    std::map<int, int> seen;
    // The picked entry is brought to the front, so slot 0 stands for the last pick. On a fresh
    // list entry 10 therefore counts as already picked and cannot come first.
    int last = clips[0];
    for (int i = 0; i < 2000; ++i) {
        int p = PickWithoutRepeat(clips);
        EXPECT_NE(p, last);
        EXPECT_EQ(clips[0], p);
        last = p;
        seen[p]++;
    }
    EXPECT_EQ(seen.size(), 5u);
    std::vector<int> two = {1, 2};
    EXPECT_EQ(PickWithoutRepeat(two), 2);  // with two entries the picks alternate
    EXPECT_EQ(PickWithoutRepeat(two), 1);
    EXPECT_EQ(PickWithoutRepeat(two), 2);
    std::vector<int> one = {7};
    EXPECT_EQ(PickWithoutRepeat(one), 7);
}

TEST(Shared, RandomPitchStaysInItsSpread) {
    for (int i = 0; i < 1000; ++i) {
        float p = RandomPitch();
        ASSERT_GE(p, 0.9f);
        ASSERT_LE(p, 1.0f);
    }
}

}  // namespace
