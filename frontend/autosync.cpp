/*
 * Decides whether an automatic sync is due: AutoSync_Now supplies the time in ticks,
 * AutoSync_Decide compares it with the times in the options and updates them, and the caller saves
 * the record when *changed is set.
 */
#include "frontend/autosync.h"

#include "core/options.h"
#include "platform/win32/machine.h"

namespace {

int64_t ToTicks(const FILETIME& time) {
    // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks) {
    const uint64_t bits = static_cast<uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

} // namespace

int64_t AutoSync_Now() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME time = {};
    // With 0 as the time, a stored sync time never looks old enough to be due.
    if (!SystemTimeToFileTime(&now, &time))
        return 0;
    return ToTicks(time);
}

int AutoSync_Decide(COptions* options, int64_t now, int* changed) {
    *changed = 0;
    if (options->autoSync == AUTOSYNC_OFF)
        return 0;
    *changed = 1;
    const int64_t lastSync = ToTicks(options->lastSyncTime);
    if (lastSync == 0) {
        // Never synced: the oldest possible time, so the next run finds a sync due.
        options->lastSyncTime = FromTicks(1);
        return 0;
    }
    const int64_t lastAttempt = ToTicks(options->lastAutoSyncAttempt);
    const int64_t last = lastAttempt > lastSync ? lastAttempt : lastSync;
    // Whole minutes, compared strictly: 1200 minutes and 59 seconds count as 1200 and are not yet
    // due, 1201 are.
    const int64_t minutes = (now - last) / FILETIME_TICKS_PER_MINUTE;
    const int due = (options->autoSync == AUTOSYNC_DAILY && minutes > AUTOSYNC_DAILY_MINUTES) ||
                    (options->autoSync == AUTOSYNC_WEEKLY && minutes > AUTOSYNC_WEEKLY_MINUTES);
    if (due)
        options->lastAutoSyncAttempt = FromTicks(now);
    return due;
}
