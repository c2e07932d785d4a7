/*
 * Shows the current level's records, local or global, and starts their replays. The class is a
 * thin shell: its virtual methods call free functions that work on the single gRecordsChart, with
 * the chosen tab in gChartMode. RecordsChart_SetMode works out the rows, the marked row and the
 * scroll position, which drawing and hit testing then share. A click plays a stored replay or, on
 * the global tab, starts a download; RecordsChart_Draw polls for its end and then plays the replay
 * by the key kept in clickedKey.
 */
#include "frontend/recordschart.h"

#include "core/appstate.h"
#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/gameuid.h"
#include "frontend/gameplay.h"
#include "frontend/menupages.h"
#include "frontend/netjobs.h"
#include "gamescreen/gameresources.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "world/formattime.h"
#include "world/gameflow.h"

#include <algorithm>

CRecordsChart gRecordsChart;
int gChartMode = RECORDS_LOCAL;
int gChartRefreshHover = 0;

namespace {

// Gives null while no level is set, so callers test the result before using it.
CRecord* ChartRecord(int which, int i) {
    return gCurrentLevel ? gCurrentLevel->records.GetRecord(which, i) : nullptr;
}

int ChartCount(int which) {
    return gCurrentLevel ? gCurrentLevel->records.GetCount(which) : 0;
}

// A null on either side never matches, so two missing records do not count as the same one.
bool SameKey(const CRecord* a, const CRecord* b) {
    return a && b && a->l == b->l && a->g == b->g && a->p == b->p && a->d == b->d && a->t == b->t;
}

// Decides which rows are drawn in white. On the local tab the record must belong to the current
// player, and with no current player none qualifies.
bool IsOwnRecord(const CRecord& record, int which) {
    if (record.g != gGameUID)
        return false;
    if (which == RECORDS_GLOBAL)
        return true; // any player of this installation
    return gCurrentPlayer && record.p == gCurrentPlayer->id;
}

} // namespace

// Exactly 20 records get the fixed range whatever the row height: with 16-pixel rows, 19 records
// give 304 but 20 give 388 instead of 320.
int RecordsChart_ScrollRange(int count, int rowHeight) {
    return count == 20 ? CHART_FULL_RANGE : count * rowHeight;
}

void RecordsChart_ResetScroll() {
    gRecordsChart.savedScroll[0] = gRecordsChart.savedScroll[1] = 0;
}

int CRecordsChart::ChartLeft() const {
    // The scroll strip's width is taken off whether or not the bar is shown, so the chart does not
    // shift sideways when it appears. With edges 0 and 640 and a strip of 20, the left edge is 310
    // - 230 = 80.
    return (absRect.left + absRect.right - MENUPANEL_SCROLL_STRIP) / 2 - CHART_WIDTH / 2;
}

int CRecordsChart::ChartTop() const {
    return absRect.top;
}

void CRecordsChart::Open() {
    RecordsChart_Open();
}

void RecordsChart_Open() {
    CRecordsChart& c = gRecordsChart;
    // The qualified name calls the base version directly. A plain c.Open() would dispatch to
    // CRecordsChart::Open, which calls this function again without end.
    c.CMenuPanel::Open();
    c.font = &gFontSmall;
    c.hoveredRow = -1;
    c.width = CHART_WIDTH;
    // A font that failed to load has no line height: rows still get one pixel.
    c.rowHeight = std::max(1, static_cast<int>(gFontSmall.LineHeight()));
    c.header = CHART_CONTENT_OFFSET;
    // Counts whole rows only: a content height of 480 with 16-pixel rows gives 390 / 16 = 24. At
    // least one row is assumed even on a very low screen.
    c.visibleRows = std::max(1, (Gui_GetContentHeight() - CHART_CONTENT_OFFSET) / c.rowHeight);
    // Must follow the two assignments above, since it divides by rowHeight and places the marked
    // row with visibleRows.
    RecordsChart_SetMode(gChartMode);
    c.refreshButton.Init(&gFontSmall, 412, 32, "");
    gChartRefreshHover = 0;
}

void RecordsChart_SetMode(int mode) {
    CRecordsChart& c = gRecordsChart;
    // Any value other than RECORDS_GLOBAL falls back to local, which keeps gChartMode a valid
    // index into savedScroll.
    gChartMode = mode == RECORDS_GLOBAL ? RECORDS_GLOBAL : RECORDS_LOCAL;
    c.rowCount = ChartCount(gChartMode);

    // Only a position inside the chart is marked (a global position below -1 is where the
    // run would stand, not a row).
    const int local = gLocalChartPos;
    const int localCount = ChartCount(RECORDS_LOCAL);
    c.markedRow = -1;
    if (gChartMode == RECORDS_LOCAL) {
        if (local >= 0 && local < localCount)
            c.markedRow = local;
    } else if (gGlobalChartPos >= 0 && gGlobalChartPos < c.rowCount) {
        // A global position alone is not enough: the record there must have the same key as the
        // run's local record, otherwise nothing is marked.
        if (SameKey(ChartRecord(RECORDS_GLOBAL, gGlobalChartPos),
                    ChartRecord(RECORDS_LOCAL, local)))
            c.markedRow = gGlobalChartPos;
    }

    c.hoveredTab = -1;
    c.hoveredRow = -1;
    // Cleared before the layout is worked out again and tested below, so the saved position is
    // applied only if this tab needs a scroll bar.
    c.scrollBarShown = 0;
    c.contentHeight = RecordsChart_ScrollRange(c.rowCount, c.rowHeight);
    c.ResetScroll();
    c.UpdateScroll();

    // Starts at the saved row and moves just far enough to show the marked one. With 16-pixel
    // rows, a saved scroll of 64 and 10 visible rows, rows 4 to 13 show; a mark at 20 moves the
    // first row to 11, a mark at 2 moves it to 2.
    int first = c.savedScroll[gChartMode] / c.rowHeight;
    if (c.markedRow >= 0) {
        if (c.markedRow < first)
            first = c.markedRow;
        else if (c.markedRow >= first + c.visibleRows)
            first = c.markedRow - c.visibleRows + 1;
    }
    if (c.scrollBarShown) {
        const int position = first * c.rowHeight;
        c.scroll = position;
        // Both values are set along with scroll, so the chart appears at the position instead of
        // gliding to it.
        c.smoothScroll = c.targetScroll = static_cast<float>(position);
        c.UpdateScroll();
    }
}

// The inverse of the row placement in RecordsChart_Draw. With scroll 32 and 16-pixel rows, a
// pointer 100 below the top gives offset 42 and row 2, which is drawn from 90 to 106. The first 81
// pixels belong to the tabs and headings.
int CRecordsChart::RowAt(int x, int y) const {
    const int L = ChartLeft(), T = ChartTop();
    if (x < L || x >= L + CHART_WIDTH || y - T <= 81)
        return -1;
    if (scrollBarShown && x >= gScreenWidth - MENUPANEL_SCROLL_STRIP)
        return -1;
    const int offset = std::max(scroll, 0) - CHART_CONTENT_OFFSET + y - T;
    // Division truncates towards zero, so without this test an offset of -5, in the gap above the
    // first row, would give row 0.
    if (offset < 0)
        return -1;
    const int row = offset / rowHeight;
    return row < rowCount ? row : -1;
}

void CRecordsChart::Draw() {
    RecordsChart_Draw();
}

void RecordsChart_DrawRow(int L, int y, int i, int hovered) {
    CRecordsChart& c = gRecordsChart;
    CRecord* record = ChartRecord(gChartMode, i);
    if (!record)
        return;
    const float fy = static_cast<float>(y);
    // The mark and the hover bar are drawn first so that the text lies over them.
    if (i == c.markedRow)
        gSkinBrowserMark.DrawFrame(static_cast<float>(L - 2), fy - 2.0f,
                                   static_cast<float>(L + 466), fy + 30.0f, 0);
    if (hovered)
        Sprite_FillRect(static_cast<float>(L), fy, static_cast<float>(CHART_WIDTH),
                        static_cast<float>(c.rowHeight), 0x5F000000u);
    const D3DCOLOR colour = IsOwnRecord(*record, gChartMode) ? 0xFFFFFFFFu : 0xFF8FC3E2u;
    gFontSmall.SetColor(colour);
    gFontSmall.SetAlign(FONT_ALIGN_CENTRE);
    gFontSmall.PrintAt(static_cast<float>(L + 20), fy, "%i.", i + 1);
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    char name[PLAYER_NAME_LENGTH] = "";
    GetPlayerName(record->g, record->p, name, gChartMode == RECORDS_GLOBAL);
    gFontSmall.PrintAt(static_cast<float>(L + 54), fy, "%s", name);
    char time[32];
    FormatTime(time, sizeof(time), MsToSeconds(record->t));
    gFontSmall.SetAlign(FONT_ALIGN_RIGHT);
    gFontSmall.PrintAt(static_cast<float>(L + 372), fy, "%s", time);
    gFontSmall.SetAlign(FONT_ALIGN_CENTRE);
    if (record->hasReplay) {
        gFontSmall.PrintAt(static_cast<float>(L + 420), fy, "[Replay]");
    } else {
        gFontSmall.SetColor(0xFFA9A9A9u);
        gFontSmall.PrintAt(static_cast<float>(L + 420), fy, "n/a");
    }
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    gFontSmall.SetColor(0xFFFFFFFFu);
}

void RecordsChart_Draw() {
    CRecordsChart& c = gRecordsChart;
    int success = 0;
    // Finished network jobs are polled here, once per draw, and the replay is found again by its
    // key rather than through a kept record pointer.
    if (NetJobs_TakeDownloadFinished(&success) && success && c.clickedSet)
        RecordsChart_WatchReplay(c.clickedKey);
    // The row count and mark were worked out in RecordsChart_SetMode, so a successful sync reopens
    // the page.
    if (NetJobs_TakeSyncFinished(&success) && success)
        ReopenPage();

    // While the page fades in, the layout is redone each frame from savedScroll. The position is
    // written back only once the page is fully shown, so a half-restored scroll cannot overwrite
    // the saved one.
    if (Gui_GetFadeState() == GUIFADE_IN)
        RecordsChart_SetMode(gChartMode);
    else if (Gui_GetFadeState() == GUIFADE_SHOWN)
        c.savedScroll[gChartMode] = std::max(c.scroll, 0);
    c.UpdateScroll();

    const int L = c.ChartLeft(), T = c.ChartTop();
    const int cx = L + CHART_WIDTH / 2;
    gFontSmall.SetPixelSnap(1);
    // The inactive tab first (wide), then the active one.
    const int active = gChartMode;
    for (int pass = 0; pass < 2; ++pass) {
        const int tab = pass == 0 ? 1 - active : active;
        const bool wide = pass == 0;
        // The inactive tab reaches 50 pixels past the centre and the active one, drawn second,
        // covers that part. With local active, global spans cx - 50 to cx + 160 and local then
        // covers cx - 160 to cx.
        const int left = tab == 0 ? cx - 160 : (wide ? cx - 50 : cx);
        const int right = tab == 0 ? (wide ? cx + 50 : cx) : cx + 160;
        const D3DCOLOR specular = c.hoveredTab == tab ? (wide ? 0xFF202020u : 0xFF101010u) : 0u;
        Sprite_SetColors(0xFFFFFFFFu, specular);
        (wide ? gSkinTabAlt : gSkinTab)
            .DrawFrame(static_cast<float>(left), static_cast<float>(T + 8),
                       static_cast<float>(right), static_cast<float>(T + 18), 0);
    }
    Sprite_SetColors(0xFFFFFFFFu, 0);
    gFontSmall.SetAlign(FONT_ALIGN_CENTRE);
    gFontSmall.PrintAt(static_cast<float>(cx), static_cast<float>(T + 20),
                       "Local Chart         Global Chart");
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    gFontSmall.PrintAt(static_cast<float>(L), static_cast<float>(T + 60),
                       "Pos.       Player                             Time      Replay");

    const int bottom = c.absRect.bottom;
    for (int i = 0; i < c.rowCount; ++i) {
        const int y = T + CHART_CONTENT_OFFSET + i * c.rowHeight - std::max(c.scroll, 0);
        // A row that has scrolled above the heading line is left out whole, not clipped. With
        // 16-pixel rows, a scroll of 5 puts row 0 at T + 85 and it is drawn; a scroll of 16 puts
        // it at T + 74 and it is skipped.
        if (y >= T + CHART_CONTENT_OFFSET - c.rowHeight && y <= bottom && y >= T + 82)
            RecordsChart_DrawRow(L, y, i, i == c.hoveredRow);
    }
    gSkinRowLine.DrawFrame(static_cast<float>(L), static_cast<float>(T + 82),
                           static_cast<float>(L + CHART_WIDTH), static_cast<float>(T + 83), 0);
    for (int x : {L + 41, L + 276, L + 377})
        gSkinColumnLine.DrawFrame(static_cast<float>(x), static_cast<float>(T + 82),
                                  static_cast<float>(x + 1), static_cast<float>(bottom), 0);

    c.refreshButton.Draw(L, T, gChartRefreshHover);
    if (gTexNetSync) {
        // The button's rectangle is relative to the chart, so its midpoint is moved by L and T.
        const float bx = static_cast<float>(L + (c.refreshButton.left + c.refreshButton.right) / 2);
        const float by = static_cast<float>(T + (c.refreshButton.top + c.refreshButton.bottom) / 2);
        Sprite_DrawRotated(gTexNetSync, bx, by, 22.63f, gClockTime * 4.0f);
    }
    gFontSmall.SetPixelSnap(0);

    if (!NetJobs_DialogOpen()) {
        if (gChartRefreshHover)
            Gui_SetTooltip(0x4C50, "Click here to refresh the records\ndatabase for this level!",
                           -1, -1, 0);
        else if (c.hoveredTab == 0)
            Gui_SetTooltip(0x4C51, "Click here to view the LOCAL chart.", -1, -1, 0);
        else if (c.hoveredTab == 1)
            Gui_SetTooltip(0x4C52,
                           "Click here to view the GLOBAL chart.\n\nNOTE: you need to manually "
                           "refresh the database\nby clicking on the rotating arrows.",
                           -1, -1, 0);
    }
    // The height test guards the two divisions. With a content height of 640, a scroll of 160 and
    // a view of 320, the position is 0.25 and the fraction 0.5.
    if (c.scrollBarShown && c.contentHeight > 0) {
        const float position =
            static_cast<float>(std::max(c.scroll, 0)) / static_cast<float>(c.contentHeight);
        const float fraction =
            static_cast<float>(c.viewHeight) / static_cast<float>(c.contentHeight);
        Gui_DrawScrollBar(gScreenWidth - MENUPANEL_SCROLL_STRIP, c.trackTop, MENUPANEL_SCROLL_STRIP,
                          c.trackHeight, position, fraction);
    }
}

int CRecordsChart::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    return RecordsChart_OnMessage(msg, a, b);
}

int RecordsChart_OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    CRecordsChart& c = gRecordsChart;
    // Qualified for the same reason as in RecordsChart_Open: the virtual call would lead straight
    // back here.
    if (c.CMenuPanel::OnMessage(msg, a, b))
        return 1;
    if (msg == GM_MOUSELEAVE) {
        gChartRefreshHover = 0;
        if (c.hoveredRow >= 0)
            QueueGuiSound(GUISOUND_UPDOWN);
        c.hoveredRow = -1;
        c.hoveredTab = -1;
        return 1;
    }
    if (msg != GM_MOUSEMOVE && msg != GM_LBUTTONDOWN)
        return 0;
    const int x = static_cast<int>(a), y = static_cast<int>(b);
    const int L = c.ChartLeft(), T = c.ChartTop();
    const bool press = msg == GM_LBUTTONDOWN;

    const CPageButton& button = c.refreshButton;
    gChartRefreshHover = x >= button.left + L && x <= button.right + L && y >= button.top + T &&
                                 y <= button.bottom + T
                             ? 1
                             : 0;
    if (gChartRefreshHover && press) {
        // The global tab is shown first, even if the sync then cannot start; only the sound tells
        // the two results apart.
        RecordsChart_SetMode(RECORDS_GLOBAL);
        QueueGuiSound(NetJobs_StartSync(1) ? GUISOUND_ENTER : GUISOUND_CANCEL);
        return 1;
    }

    c.hoveredTab = -1;
    if (y - T >= 8 && y - T < 60) {
        // The tabs split at the centre for the pointer, although the inactive one is drawn wider:
        // d = -1 is local and d = 0 is global.
        const int d = x - (L + CHART_WIDTH / 2);
        if (d > -160 && d < 0)
            c.hoveredTab = RECORDS_LOCAL;
        else if (d >= 0 && d < 160)
            c.hoveredTab = RECORDS_GLOBAL;
        if (c.hoveredTab >= 0 && press) {
            RecordsChart_SetMode(c.hoveredTab);
            QueueGuiSound(GUISOUND_ENTER);
            return 1;
        }
    }

    const int row = c.RowAt(x, y);
    // The sound plays once per change of row, including a move off the rows, and a newly hovered
    // row is scrolled fully into view.
    if (row != c.hoveredRow) {
        QueueGuiSound(GUISOUND_UPDOWN);
        c.hoveredRow = row;
        if (row >= 0)
            c.EnsureVisible(row * c.rowHeight, c.rowHeight);
    }
    if (!press || row < 0)
        return 1;
    CRecord* record = ChartRecord(gChartMode, row);
    if (!record)
        return 1;
    c.clickedSet = 1;
    c.clickedKey = record->GetKey();
    // Gets the key's address and so may alter it; it has to run before the key is used to load or
    // download.
    Records_FollowGameUID(&c.clickedKey);
    // If a stored replay fails to load, a global record goes on to the download below. A local
    // record without a replay has nothing more to do.
    if (record->hasReplay && RecordsChart_WatchReplay(c.clickedKey))
        return 1;
    if (gChartMode == RECORDS_GLOBAL)
        QueueGuiSound(NetJobs_StartDownloadReplay(c.clickedKey) ? GUISOUND_ENTER : GUISOUND_CANCEL);
    return 1;
}

int RecordsChart_WatchReplay(const SReplayKey& key) {
    gReplay.Init(gCurrentLevel, gCurrentPlayer);
    // On failure the chart positions and the watching flag keep their values, though gReplay has
    // already been initialised anew.
    if (!gReplay.Load(key)) {
        QueueGuiSound(GUISOUND_CANCEL);
        return 0;
    }
    if (gCurrentLevel) {
        // Both positions are looked up by key, so the next RecordsChart_SetMode marks the record
        // being watched.
        gLocalChartPos = gCurrentLevel->records.FindIndex(RECORDS_LOCAL, key);
        gGlobalChartPos = gCurrentLevel->records.FindIndex(RECORDS_GLOBAL, key);
    }
    gWatchingReplay = 1;
    CRecord record;
    record.SetKey(key);
    Game_SetWatchedReplay(&record);
    gsGame.startMode = GAMESTART_WATCH_NO_TUTORIAL;
    // Everything the game needs for watching is set by now. From another state the fade enters the
    // game; when already in the game there is no state change, so the level is started directly
    // and the page closed here.
    if (gGameState != &gsGame) {
        FadeToState(&gsGame);
        return 1;
    }
    Game_StartLevel();
    Replay_DrawTimeline();
    CaptureScreen();
    SetPage(nullptr);
    Gui_FadeOut();
    return 1;
}

void CRecordsChart::OnBack() {
    RecordsChart_OnBack();
}

void RecordsChart_OnBack() {
    // Outside the game the menu frame becomes the main widget before the pop; during a game
    // popping is enough.
    if (gGameState != &gsGame)
        SetMainWidget(&gMenuFrame);
    PopPage();
}
