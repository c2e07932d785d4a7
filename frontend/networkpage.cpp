/*
 * Shows how long ago the records were last synchronised and offers a button that starts a new
 * sync. The class's overrides mostly forward to free functions that work on the single
 * gNetworkPage. Open builds the rows and the button and has to run before Draw, which rewrites the
 * label of row 1 and polls for the end of a sync job. The row helpers and the time conversions
 * hold no state of their own.
 */
#include "frontend/networkpage.h"

#include "core/clickqueue.h"
#include "core/options.h"
#include "frontend/netjobs.h"
#include "graphics/font.h"
#include "gui/page.h"
#include "gui/tooltip.h"
#include "platform/base/win32.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cstdio>

CNetworkPage gNetworkPage;

namespace {

struct SRowText {
    const char* text;
    int align;
};

const SRowText kRows[NETWORKPAGE_ROWS_USED] = {
    {"", FONT_ALIGN_LEFT},
    {"", FONT_ALIGN_CENTRE}, // the time since the last update, set while drawing
    {"", FONT_ALIGN_LEFT},
    {"Network update synchronizes your records with", FONT_ALIGN_LEFT},
    {"the global records database to share records", FONT_ALIGN_LEFT},
    {"and replays amongst players.", FONT_ALIGN_LEFT},
    {"", FONT_ALIGN_LEFT},
};

} // namespace

int64_t Clock_FileTimeNow() {
    // The epoch shift is added in seconds, then scaled to 100 ns ticks: Unix time 0 becomes
    // 116444736000000000.
    return (Platform_TimeSeconds() + FILETIME_UNIX_EPOCH_SECONDS) * 10000000LL;
}

int64_t FileTime_Value(const FILETIME& time) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

int64_t NetworkPage_MinutesSinceSync() {
    // The division drops the remainder, so 59 seconds count as 0 minutes and give an empty line.
    return (Clock_FileTimeNow() - FileTime_Value(gOptions.lastSyncTime)) /
           FILETIME_TICKS_PER_MINUTE;
}

void NetworkPage_SinceText(char* out, size_t outSize, int64_t minutes) {
    out[0] = '\0';
    if (minutes <= 0)
        return;
    const int64_t hours = minutes / 60;
    const int64_t days = minutes / 1440;
    // The largest unit that reaches 1 wins and the rest is dropped: 1500 minutes are 25 hours and
    // 1 day, shown as 1 day. The fixed text starts at 44640 minutes, which is 31 days.
    if (days >= 31)
        std::snprintf(out, outSize, "(>30 day(s) since last update)");
    else if (days > 0)
        std::snprintf(out, outSize, "(%i day(s) since last update)", static_cast<int>(days));
    else if (hours > 0)
        std::snprintf(out, outSize, "(%i hour(s) since last update)", static_cast<int>(hours));
    else
        std::snprintf(out, outSize, "(%i minute(s) since last update)", static_cast<int>(minutes));
}

int MenuPage_RowClick(CMenuListPage* page, int row, uint32_t msg, int x, int y) {
    // The row sees every mouse message, but only a press is reported as handled, even when the row
    // does not exist.
    if (CMenuRow* target = page->Row(row))
        target->OnMouse(msg, x, y);
    return msg == GM_LBUTTONDOWN ? 1 : 0;
}

void MenuPage_DrawEmbeddedRow(CMenuListPage* page, int x, int y, int row, int highlighted) {
    CMenuRow* target = page->Row(row);
    if (!target)
        return;
    // At least one pixel, so a font that reports no height still gives the row a usable rectangle.
    const int height = std::max(1, static_cast<int>(gFontSmall.LineHeight()));
    target->Draw(x, y, x + page->rowWidth, y + height, highlighted);
}

void CNetworkPage::Open() {
    NetworkPage_Open();
}

void NetworkPage_Open() {
    CNetworkPage& page = gNetworkPage;
    // The qualified name calls the base version directly; a plain Open() would come back here
    // through CNetworkPage::Open without end.
    page.CMenuPanel::Open();
    page.font = &gFontSmall;
    const int pitch = std::max(1, static_cast<int>(gFontSmall.LineHeight()));
    page.SetRows(NETWORKPAGE_ROWS_USED, 420, pitch);
    for (int i = 0; i < NETWORKPAGE_ROWS_USED; ++i)
        page.embeddedRows[i].Init(&page, i, kRows[i].text, 0, kRows[i].align, 0xFFFFFFFFu);
    page.AddButton(210, -3, "    Update highscores    ");
    page.buttons[page.buttons.count - 1].decoration = 2;
}

void CNetworkPage::Draw() {
    NetworkPage_Draw();
}

void NetworkPage_Draw() {
    CNetworkPage& page = gNetworkPage;
    int success = 0;
    // Taking the flag uses it up for a failed job too, but only a successful one reopens the page.
    if (NetJobs_TakeSyncFinished(&success) && success)
        ReopenPage();
    char line[64];
    NetworkPage_SinceText(line, sizeof(line), NetworkPage_MinutesSinceSync());
    // Set on each draw, so the elapsed time keeps counting while the page stays open.
    page.embeddedRows[1].SetLabel(line);
    page.CMenuListPage::Draw();
    if (page.hoverButton == 0)
        Gui_SetTooltip(0x4E50,
                       "Click here to synchronize the records database\nand download a list of "
                       "available updates.",
                       -1, -1, 0);
}

int CNetworkPage::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    return MenuPage_RowClick(this, row, msg, static_cast<int>(a), static_cast<int>(b));
}

int CNetworkPage::OnButton(int index) {
    return NetworkPage_OnButton(index);
}

int NetworkPage_OnButton(int index) {
    if (index != 0)
        return 0;
    // A sync that cannot start (no network job available) plays the cancel sound.
    QueueGuiSound(NetJobs_StartSync(1) ? GUISOUND_ENTER : GUISOUND_CANCEL);
    return 1;
}

void CNetworkPage::DrawRow(int32_t x, int32_t y, int row, int highlighted) {
    MenuPage_DrawEmbeddedRow(this, x, y, row, highlighted);
}

void CNetworkPage::OnSliderChanged(CMenuRow*) {
    NetworkPage_OnSliderChanged();
}

void NetworkPage_OnSliderChanged() {
    QueueGuiSound(GUISOUND_LEFTRIGHT);
}
