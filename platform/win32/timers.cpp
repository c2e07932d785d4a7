// Window timers, polled by the message functions of the thread that pumps messages.
#include "platform/win32/windowobject.h"

#include <algorithm>
#include <vector>

namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD due;
};

std::vector<Timer> gTimers;
PlatformClock gClock = nullptr;
UINT_PTR gNextThreadTimerId = 1;

// The platform raises elapses below its resolution to 10 ms.
UINT ClampElapse(UINT elapse) {
    return std::max<UINT>(elapse, 10);
}

bool Matches(const Timer& timer, HWND window) {
    return !window || timer.window == window;
}

int UntilDue(const Timer& timer, DWORD now) {
    const int32_t left = static_cast<int32_t>(timer.due - now); // wraps like the clock
    return left > 0 ? left : 0;
}

} // namespace

DWORD Timers_Now() {
    return gClock ? gClock() : timeGetTime();
}

void Platform_SetTimerClock(PlatformClock clock) {
    gClock = clock;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hWnd && !Window_Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const DWORD now = Timers_Now();
    const UINT elapse = ClampElapse(uElapse);
    if (hWnd) {
        // Setting a running timer again restarts it with the new elapse and callback.
        for (Timer& timer : gTimers)
            if (timer.window == hWnd && timer.id == nIDEvent) {
                timer = {hWnd, nIDEvent, elapse, lpTimerFunc, now + elapse};
                return nIDEvent ? nIDEvent : 1;
            }
        gTimers.push_back({hWnd, nIDEvent, elapse, lpTimerFunc, now + elapse});
        return nIDEvent ? nIDEvent : 1;
    }
    // A thread timer: nIDEvent names an existing one to change, else a new id is made.
    for (Timer& timer : gTimers)
        if (!timer.window && nIDEvent && timer.id == nIDEvent) {
            timer = {nullptr, nIDEvent, elapse, lpTimerFunc, now + elapse};
            return nIDEvent;
        }
    const UINT_PTR id = gNextThreadTimerId++;
    gTimers.push_back({nullptr, id, elapse, lpTimerFunc, now + elapse});
    return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    const auto found = std::find_if(gTimers.begin(), gTimers.end(), [&](const Timer& timer) {
        return timer.window == hWnd && timer.id == uIDEvent;
    });
    if (found == gTimers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gTimers.erase(found);
    return TRUE;
}

void Timers_DropWindow(HWND window) {
    gTimers.erase(std::remove_if(gTimers.begin(), gTimers.end(),
                                 [&](const Timer& timer) { return timer.window == window; }),
                  gTimers.end());
}

int Timers_MillisecondsUntilDue(HWND window) {
    const DWORD now = Timers_Now();
    int soonest = -1;
    for (const Timer& timer : gTimers)
        if (Matches(timer, window)) {
            const int left = UntilDue(timer, now);
            if (soonest < 0 || left < soonest)
                soonest = left;
        }
    return soonest;
}

bool Timers_Take(HWND window, UINT filterMin, UINT filterMax, bool remove, MSG* message) {
    if (!(filterMin == 0 && filterMax == 0) && (WM_TIMER < filterMin || WM_TIMER > filterMax))
        return false;
    const DWORD now = Timers_Now();
    for (Timer& timer : gTimers) {
        if (!Matches(timer, window) || UntilDue(timer, now) > 0)
            continue;
        *message = {};
        message->hwnd = timer.window;
        message->message = WM_TIMER;
        message->wParam = timer.id;
        message->lParam = reinterpret_cast<LPARAM>(timer.proc);
        message->time = now;
        GetCursorPos(&message->pt);
        // One WM_TIMER stands for every elapse missed meanwhile: the next is due a full
        // elapse after this one is taken.
        if (remove)
            timer.due = now + timer.elapse;
        return true;
    }
    return false;
}

bool Timers_IsLive(HWND window, UINT_PTR id, TIMERPROC proc) {
    for (const Timer& timer : gTimers)
        if (timer.window == window && timer.id == id && timer.proc == proc)
            return true;
    return false;
}
