/*
 * Pins down the edge cases of the small maths and text helpers, with exact float comparison.
 */
#include "core/helpers.h"

#include <gtest/gtest.h>

TEST(Helpers, WrapAngleWrapsOnceByTwoPi) {
    EXPECT_EQ(WrapAngle(7.0f), 7.0f - 6.2831855f);
    EXPECT_EQ(WrapAngle(-7.0f), -7.0f + 6.2831855f);
    EXPECT_EQ(WrapAngle(3.1415927f), 3.1415927f); // |a| <= pi stays
    EXPECT_EQ(WrapAngle(-3.1415927f), -3.1415927f);
    EXPECT_EQ(WrapAngle(1.0f), 1.0f);
    // The result, about 13.72, is still outside the range, so callers must pass angles less than
    // one turn out.
    EXPECT_EQ(WrapAngle(20.0f), 20.0f - 6.2831855f); // only once
}

TEST(Helpers, SignClampFloorAndBoolText) {
    EXPECT_EQ(SignF(0.0f), 1.0f);
    // Negative zero compares equal to zero and so counts as positive.
    EXPECT_EQ(SignF(-0.0f), 1.0f);
    EXPECT_EQ(SignF(2.5f), 1.0f);
    EXPECT_EQ(SignF(-1e-30f), -1.0f);

    EXPECT_EQ(ClampF(-2.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(ClampF(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(ClampF(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(ClampF(0.5f, 1.0f, 0.0f), 0.0f); // lo first, then hi wins
    EXPECT_EQ(ClampI(-5, 0, 10), 0);
    EXPECT_EQ(ClampI(15, 0, 10), 10);
    EXPECT_EQ(ClampI(7, 0, 10), 7);

    EXPECT_EQ(FloorF(1.75f), 1.0f);
    // Rounds down, where a cast to int would give -1.
    EXPECT_EQ(FloorF(-1.25f), -2.0f);
    EXPECT_EQ(FloorF(3.0f), 3.0f);

    EXPECT_STREQ(BoolToText(1), "TRUE");
    EXPECT_STREQ(BoolToText(-3), "TRUE");
    EXPECT_STREQ(BoolToText(0), "false");
}
