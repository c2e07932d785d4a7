// The records chart of the current level: a local and a global tab, a refresh button that
// starts the sync, and one row per record (position, player, time, replay). A click on a
// row plays its replay; a global record whose replay is not stored here is downloaded.
#pragma once

#include "gui/menupanel.h"
#include "gui/pagebutton.h"
#include "world/replay.h"

#define CHART_WIDTH 460
#define CHART_CONTENT_OFFSET 90
#define CHART_FULL_RANGE 388 // the scroll range of a chart of exactly 20 records

class CRecordsChart : public CMenuPanel {
public:
    int width = CHART_WIDTH;
    int rowHeight = 1;
    int visibleRows = 1;
    int rowCount = 0;
    int hoveredRow = -1;
    int markedRow = -1;
    int hoveredTab = -1;
    int savedScroll[2] = {0, 0};
    // The record whose replay is being fetched: its key, looked up again when used.
    int clickedSet = 0;
    SReplayKey clickedKey = {};
    CPageButton refreshButton = {};

    void Open() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void OnBack() override;

    // Chart coordinates: the chart's left edge and the page top (screen pixels).
    int ChartLeft() const;
    int ChartTop() const;
    // The row under a pointer, -1 none.
    int RowAt(int x, int y) const;
};
extern CRecordsChart gRecordsChart;
extern int gChartMode; // 0 local, 1 global; kept between openings
extern int gChartRefreshHover;

void RecordsChart_Open();
void RecordsChart_SetMode(int mode);
void RecordsChart_Draw();
void RecordsChart_DrawRow(int left, int y, int row, int hovered);
int RecordsChart_OnMessage(uint32_t msg, uintptr_t a, uintptr_t b);
void RecordsChart_OnBack();
// Starts watching the record's replay: 1 on success, 0 (cancel sound) when it cannot load.
int RecordsChart_WatchReplay(const SReplayKey& key);
// Forgets both saved scroll positions (before the chart shows a new run).
void RecordsChart_ResetScroll();
// The scroll range of a chart of `count` rows.
int RecordsChart_ScrollRange(int count, int rowHeight);
