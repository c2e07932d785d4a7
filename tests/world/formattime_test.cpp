/*
 * Checks FormatTime's text for chosen times: minutes appear from 60 seconds on, an hour reads as
 * 60 minutes, and NaN reads as zero.
 */
#include "world/formattime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string Text(float seconds) {
    char out[32];
    FormatTime(out, sizeof(out), seconds);
    return out;
}

// 59.9996 is cut to 59.999, not rounded up to a minute.
TEST(FormatTimeTest, Table) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "0.000"},   {59.9996f, "59.999"},  {60.0f, "1:00.000"},      {600.0f, "10:00.000"},
        {-1.5f, "-1.500"}, {12.345f, "12.345"},   {65.25f, "1:05.250"},     {4.0f, "4.000"},
        {0.252f, "0.252"}, {-75.5f, "-1:15.500"}, {3599.999f, "59:59.999"}, {3600.0f, "60:00.000"},
        {NAN, "0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.seconds), c.text) << c.seconds;
}

TEST(FormatTimeTest, HugeTimesAndSmallBuffers) {
    // Far beyond any run: held, never an overflowing conversion.
    EXPECT_FALSE(Text(1.0e30f).empty());
    char small[5];
    // Five bytes hold four characters and the terminator.
    FormatTime(small, sizeof(small), 12.345f);
    EXPECT_STREQ(small, "12.3");
}

} // namespace
