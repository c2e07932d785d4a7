/*
 * Derives the counter and the millisecond ticks from one monotonic clock, which
 * Platform_SetWallClock never moves; wall time comes separately, from std::time or the set value.
 */
#include "platform/base/win32.h"

#include <atomic>
#include <ctime>
#include <time.h>

static int64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter)
        return FALSE;
    counter->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

DWORD timeGetTime() {
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000LL);
}

DWORD GetTickCount() {
    return timeGetTime();
}

void Sleep(DWORD milliseconds) {
    timespec wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // A signal ends nanosleep early with the remainder written to wait, so the loop sleeps only
    // what is left.
    while (nanosleep(&wait, &wait) != 0) {
    }
}

// A set wall clock stands still at its value; atomic, as every thread reads the clock.
static std::atomic<int64_t> sSetWallClock{-1};

int64_t Platform_TimeSeconds() {
    const int64_t set = sSetWallClock.load();
    return set >= 0 ? set : static_cast<int64_t>(std::time(nullptr));
}

bool Platform_WallClockIsSet() {
    return sSetWallClock.load() >= 0;
}

void Platform_SetWallClock(int64_t seconds) {
    // Any negative becomes -1, the unset mark; 0 is a valid set time.
    sSetWallClock.store(seconds < 0 ? -1 : seconds);
}
