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
    EXPECT_GE(elapsed, 0.004);
    EXPECT_GE(timeGetTime() - startMs, 4u);
}
