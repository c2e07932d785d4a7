/*
 * Checks that the performance counter and the millisecond timer advance across a sleep, and that
 * the wall clock can be pinned to a given second and then handed back.
 */
#include "platform/base/win32.h"

#include <gtest/gtest.h>

TEST(PlatformTime, CounterAdvancesAcrossSleep) {
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    const DWORD startMs = timeGetTime();
    Sleep(5);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    const double elapsed = double(after.QuadPart - before.QuadPart) / double(frequency.QuadPart);
    // Both bounds sit 1 ms under the 5 ms sleep, leaving room for timer granularity.
    EXPECT_GE(elapsed, 0.004);
    EXPECT_GE(timeGetTime() - startMs, 4u);
}

TEST(PlatformTime, WallClockCanBeSetAndGivenBack) {
    const int64_t real = Platform_TimeSeconds();
    EXPECT_GT(real, int64_t(1600000000)); // after September 2020
    Platform_SetWallClock(int64_t(30000000) * 60);
    EXPECT_EQ(Platform_TimeSeconds(), int64_t(30000000) * 60);
    Platform_SetWallClock(0);
    EXPECT_EQ(Platform_TimeSeconds(), 0) << "1970 itself can be set";
    // A negative value ends the override; 0 cannot, being a time of its own.
    Platform_SetWallClock(-1);
    EXPECT_GE(Platform_TimeSeconds(), real);
}
