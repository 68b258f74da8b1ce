/*
 * Checks the moving averages for scalars and vectors, whose windows start filled with a given
 * value.
 */
#include <gtest/gtest.h>

#include "game/ragdoll/LowPassFilter1.h"
#include "game/ragdoll/LowPassFilter2.h"
#include "game/ragdoll/LowPassFilter3.h"

using namespace game;
using engine::Vec3;

TEST(LowPassFilter, WindowOfFourRampsUpThenSlides) {
    LowPassFilter1 f;
    f.LowPassFilter(4, 0);
    EXPECT_EQ(f.Frames(), 4);
    const float fed[] = {4, 4, 4, 4, 0, 8};
    // The window starts as four zeros, so the first 4 gives 4/4 = 1. Later the 0 replaces a 4,
    // 12/4 = 3, and the 8 replaces another, 16/4 = 4.
    const float avg[] = {1, 2, 3, 4, 3, 4};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(f.Update(fed[i]), avg[i]) << i;
    f.Reset(2);
    // Four slots of 2 sum to 8; the 6 then replaces one, 12/4 = 3.
    EXPECT_FLOAT_EQ(f.Sum(), 8);
    EXPECT_FLOAT_EQ(f.Update(6), 3);
}

TEST(LowPassFilter, WindowsOfOneOrLessPassInputsThrough) {
    for (int frames : {1, 0, -5}) {
        // The starting 9 must never show in a result.
        LowPassFilter3 f(frames, Vec3(9));
        EXPECT_EQ(f.Frames(), 1);
        EXPECT_EQ(f.Update(Vec3(1, 2, 3)), Vec3(1, 2, 3));
        EXPECT_EQ(f.Update(Vec3(-4, 0, 7)), Vec3(-4, 0, 7));
    }
    // Before it is set up the scalar filter holds a one-frame window too, not an empty one.
    LowPassFilter1 unset;
    EXPECT_FLOAT_EQ(unset.Update(5), 5);
}

TEST(LowPassFilter, VectorFiltersAverageEachComponent) {
    LowPassFilter2 f2(2, engine::Vec2(0, 2));
    // Averaged with the initial (0, 2): (4 + 0)/2 = 2 and (0 + 2)/2 = 1.
    EXPECT_EQ(f2.Update(engine::Vec2(4, 0)), engine::Vec2(2, 1));
    LowPassFilter3 f3(2, Vec3(0));
    f3.Update(Vec3(2, 4, 6));
    EXPECT_EQ(f3.Update(Vec3(2, 4, 6)), Vec3(2, 4, 6));
    f3.Reset(Vec3(1));
    EXPECT_EQ(f3.Sum(), Vec3(2));
}
