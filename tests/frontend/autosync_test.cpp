// The automatic-sync rule of the first menu of a run, on times worked out by hand.
#include "frontend/autosync.h"

#include "core/options.h"
#include "platform/win32/machine.h"

#include <gtest/gtest.h>

namespace {

// Checks when AutoSync_Decide reports a sync as due, which times it writes into the options and
// when it sets the changed flag. Times are counts of 100 ns, so a minute is 60 x 10,000,000 units,
// and two helpers carry them into and out of the halves of a FILETIME. The rule gets the current
// time as an argument, so only the last test has to set the wall clock.
const int64_t kMinute = 600000000ll;
const int64_t kNow = 134000000000000000ll; // a day in 2025, in FILETIME units

FILETIME Ticks(int64_t t) {
    return FILETIME{static_cast<DWORD>(static_cast<uint64_t>(t)),
                    static_cast<DWORD>(static_cast<uint64_t>(t) >> 32)};
}

int64_t TicksOf(const FILETIME& f) {
    // The high half is widened first; shifting a 32-bit value by 32 is undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

TEST(AutoSync, DueAfterTheSettingsPeriodFromTheLaterOfSyncAndAttempt) {
    // Exactly the period is not yet due, one minute more is. Daily means 1200 minutes, or 20
    // hours; weekly means 7 x 24 x 60 = 10080.
    struct {
        const char* what;
        uint32_t setting;
        int64_t lastSync, lastAttempt; // ticks before now; -1: 0 stored (never)
        int due;
    } const rows[] = {
        {"daily, 1200 minutes", AUTOSYNC_DAILY, 1200 * kMinute, -1, 0},
        {"daily, 1201 minutes", AUTOSYNC_DAILY, 1201 * kMinute, -1, 1},
        {"weekly, 10080 minutes", AUTOSYNC_WEEKLY, 10080 * kMinute, -1, 0},
        {"weekly, 10081 minutes", AUTOSYNC_WEEKLY, 10081 * kMinute, -1, 1},
        {"a later automatic attempt counts", AUTOSYNC_DAILY, 3000 * kMinute, 10 * kMinute, 0},
        {"an older attempt does not", AUTOSYNC_DAILY, 1300 * kMinute, 5000 * kMinute, 1},
        {"a last sync in the future", AUTOSYNC_DAILY, -500000 * kMinute, -1, 0},
    };
    for (const auto& row : rows) {
        COptions options = gDefaultOptions;
        options.autoSync = row.setting;
        options.lastSyncTime = Ticks(kNow - row.lastSync);
        options.lastAutoSyncAttempt =
            row.lastAttempt < 0 ? Ticks(0) : Ticks(kNow - row.lastAttempt);
        const FILETIME attemptBefore = options.lastAutoSyncAttempt;
        int changed = 0;
        EXPECT_EQ(AutoSync_Decide(&options, kNow, &changed), row.due) << row.what;
        // Set in the rows that aren't due as well, so it doesn't tell whether a sync is due.
        EXPECT_EQ(changed, 1) << row.what;
        EXPECT_EQ(TicksOf(options.lastAutoSyncAttempt), row.due ? kNow : TicksOf(attemptBefore))
            << row.what;
        EXPECT_EQ(TicksOf(options.lastSyncTime), kNow - row.lastSync) << row.what;
    }
}

TEST(AutoSync, NeverSyncedIsMarkedAndDueOnTheNextRun) {
    COptions options = gDefaultOptions;
    options.autoSync = AUTOSYNC_WEEKLY;
    options.lastSyncTime = Ticks(0);
    options.lastAutoSyncAttempt = Ticks(0);
    int changed = 0;
    EXPECT_EQ(AutoSync_Decide(&options, kNow, &changed), 0);
    EXPECT_EQ(changed, 1);
    // One tick replaces the zero for "never", a time so old that the next run finds the period
    // over.
    EXPECT_EQ(TicksOf(options.lastSyncTime), 1);
    // The next run, a minute later.
    EXPECT_EQ(AutoSync_Decide(&options, kNow + kMinute, &changed), 1);
    EXPECT_EQ(TicksOf(options.lastAutoSyncAttempt), kNow + kMinute);
}

TEST(AutoSync, OffDecidesNothingAndSavesNothing) {
    COptions options = gDefaultOptions;
    options.autoSync = AUTOSYNC_OFF;
    options.lastSyncTime = Ticks(0);
    // Starts at 1 so that the 0 below proves the call wrote it.
    int changed = 1;
    EXPECT_EQ(AutoSync_Decide(&options, kNow, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(TicksOf(options.lastSyncTime), 0);
}

TEST(AutoSync, NowFollowsTheWallClock) {
    Platform_SetWallClock(1772600773); // 2026-03-04 05:06:13 UTC
    const int64_t now = AutoSync_Now();
    Platform_SetWallClock(-1);
    // 11644473600 seconds lie between 1601, where FILETIME starts, and 1970.
    EXPECT_EQ(now, (1772600773ll + 11644473600ll) * 10000000ll);
}

} // namespace
