// The network page of the main frame: three lines on the network update, how long ago the
// last synchronisation was, and "Update highscores", which starts the sync job.
#pragma once

#include "gui/menulistpage.h"
#include "gui/menurow.h"

#include <cstddef>
#include <cstdint>

struct FILETIME;

#define NETWORKPAGE_ROWS 20
#define NETWORKPAGE_ROWS_USED 7
#define FILETIME_TICKS_PER_MINUTE 600000000LL
// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
#define FILETIME_UNIX_EPOCH_SECONDS 11644473600LL

class CNetworkPage : public CMenuListPage {
public:
    CMenuRow embeddedRows[NETWORKPAGE_ROWS];

    void Open() override;
    void Draw() override;
    int OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) override;
    int OnButton(int index) override;
    void DrawRow(int32_t x, int32_t y, int row, int highlighted) override;
    void OnSliderChanged(CMenuRow* row) override;
    // Right button and Escape stay on this page.
    void OnBack() override {}
};
extern CNetworkPage gNetworkPage;

void NetworkPage_Open();
void NetworkPage_Draw();
int NetworkPage_OnButton(int index);
void NetworkPage_OnSliderChanged();

// Shared by the pages that embed their rows: the row's own mouse handling; 1 for a press.
int MenuPage_RowClick(CMenuListPage* page, int row, uint32_t msg, int x, int y);
void MenuPage_DrawEmbeddedRow(CMenuListPage* page, int x, int y, int row, int highlighted);

// Now as a FILETIME (100 ns since 1601, UTC), from the platform's wall clock.
int64_t Clock_FileTimeNow();
int64_t FileTime_Value(const FILETIME& time);
// Whole minutes from the settings' last-sync time to now; negative for a time ahead.
int64_t NetworkPage_MinutesSinceSync();
// The line for the minutes since the last sync: "" for 0 minutes or fewer (a last sync in
// the future, the clock turned back), else the minutes, hours, days or ">30" days line.
void NetworkPage_SinceText(char* out, size_t outSize, int64_t minutes);
