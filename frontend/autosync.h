// The automatic synchronisation rule of the first menu of a run: with the setting Daily
// or Weekly, a sync is due when the later of the last sync and the last automatic attempt
// lies more than 1200 or 10080 minutes back. Times are FILETIMEs (100 ns units since
// 1601) read as signed 64 bits, so a last time in the future makes nothing due.
#pragma once

#include <cstdint>

struct COptions;

#define AUTOSYNC_OFF 0
#define AUTOSYNC_DAILY 1
#define AUTOSYNC_WEEKLY 2
#define AUTOSYNC_DAILY_MINUTES 1200
#define AUTOSYNC_WEEKLY_MINUTES 10080
#define FILETIME_TICKS_PER_MINUTE 600000000ll

// Decides on the settings record as the first menu Init does, at now: returns 1 when a
// sync is due (the last automatic attempt becomes now), and marks a never-synced
// installation (last sync 1) so that the next run finds one due. Returns through *changed
// whether the record must be saved (the setting is on).
int AutoSync_Decide(COptions* options, int64_t now, int* changed);

// The current system time as a FILETIME in signed 64 bits.
int64_t AutoSync_Now();
