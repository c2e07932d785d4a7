// List pages: rows and page buttons on a scrolling panel, their hover, messages and drawing.
#include "gui/menulistpage.h"

#include <algorithm>

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/clickqueue.h"
#include "graphics/font.h"
#include "gui/menurow.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"

// Lays out a page's rows and buttons as one scrolling column, tracks which of them the pointer is
// over and routes input to it. SetRows has to come first: it empties both arrays, resets valueMode
// and sets the font and pitch that AddButton and CMenuRow::Init read. OnMessage lets the panel
// handle a message first, then updates hoverRow or hoverButton and passes keys and mouse input to
// the hovered row, or a left press to OnButton. Draw advances the scroll and paints from the same
// RowsLeft and RowsTop origin that the hit tests use.
void CMenuListPage::SetRows(int32_t count, int32_t width, int32_t pitch) {
    rowCount = count;
    rowWidth = width;
    rowPitch = pitch;
    font = &gFontSmall;
    hoverRow = hoverButton = dragRow = -1;
    dragSlider = 0;
    rows.Clear();
    buttons.Clear();
    contentHeight = count * pitch;
    ResetScroll();
    UpdateScroll();
    valueMode = VALUEMODE_COLUMN;
}

void CMenuListPage::AddButton(int32_t centreX, int32_t centreY, const char* caption) {
    CPageButton button = {};
    button.Init(font, centreX, centreY, caption);
    PageButtonArray_Add(&buttons, button);
}

// Gives null for an index outside the array and for a slot that CMenuRow::Init merely padded.
// rowCount can exceed rows.count, so callers test the result.
CMenuRow* CMenuListPage::Row(int index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= rows.count)
        return nullptr;
    return rows.items[index];
}

// With absRect from 0 to 815 and rows 600 wide, the column starts at 800 / 2 - 300 = 100.
int32_t CMenuListPage::RowsLeft() const {
    return (absRect.left + absRect.right - 15) / 2 - rowWidth / 2;
}

int32_t CMenuListPage::RowsTop() const {
    return absRect.top - scroll + 10;
}

int CMenuListPage::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    // Key messages arrive here too, with a key code in a instead of x, so a row must check msg
    // before using the coordinates.
    CMenuRow* target = Row(row);
    if (target)
        target->OnMouse(msg, static_cast<int32_t>(a), static_cast<int32_t>(b));
    return 0;
}

int CMenuListPage::OnButton(int) {
    return 0;
}

void CMenuListPage::OnSliderChanged(CMenuRow*) {}

void CMenuListPage::DrawRow(int32_t x, int32_t y, int row, int highlighted) {
    CMenuRow* target = Row(row);
    if (target)
        target->Draw(x, y, x + rowWidth, y + rowPitch, highlighted);
}

int CMenuListPage::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    if (CMenuPanel::OnMessage(msg, a, b))
        return 1;
    const int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    const int32_t rowsLeft = RowsLeft(), rowsTop = RowsTop();

    if (msg == GM_MOUSELEAVE) {
        hoverButton = -1;
        // A slider being dragged keeps its hover when the pointer leaves, because hoverRow is what
        // routes later moves to it.
        if (!dragSlider) {
            if (hoverRow >= 0)
                QueueGuiSound(GUISOUND_UPDOWN);
            hoverRow = -1;
        }
        return 1;
    }

    const int previousRow = hoverRow;
    if (msg == GM_MOUSEMOVE) {
        hoverButton = -1;
        if (hoverWnd == this) {
            for (uint32_t i = 0; i < buttons.count; ++i) {
                const CPageButton& pb = buttons[i];
                const SGuiRect r = {pb.left + rowsLeft, pb.top + rowsTop, pb.right + rowsLeft,
                                    pb.bottom + rowsTop};
                if (pb.enabled && Rect_Contains(r, x, y)) {
                    hoverButton = static_cast<int32_t>(i);
                    break;
                }
            }
        }
        if (!dragSlider) {
            hoverRow = -1;
            if (hoverButton < 0 && x >= rowsLeft && x < rowsLeft + rowWidth && rowPitch > 0 &&
                rowCount > 0) {
                // Clamping gives points above or below the list to the end rows: with rowsTop 100,
                // pitch 40 and 10 rows, y 190 gives row 2 and y 1000 gives row 9.
                hoverRow = std::clamp((y - rowsTop) / rowPitch, 0, rowCount - 1);
                CMenuRow* row = Row(hoverRow);
                if (row && row->type == 0)
                    hoverRow = -1;
            }
            if (scrollBarShown && x >= gScreenWidth - MENUPANEL_SCROLL_STRIP) {
                hoverRow = -1;
                ensureRequested = 0;
            }
        }
    }
    if (hoverRow != previousRow) {
        QueueGuiSound(GUISOUND_UPDOWN);
        hoverTime = gClockTime;
    }
    if (hoverButton < 0) {
        if (hoverRow >= 0) {
            // Requested on a change of row, in content coordinates without the scroll: row 3 at
            // pitch 40 asks for 120 to 160.
            if (hoverRow != previousRow)
                EnsureVisible(hoverRow * rowPitch, rowPitch);
            if (msg == GM_KEYDOWN || msg == GM_KEYUP || msg == GM_CHAR)
                return OnRowMessage(hoverRow, msg, a, b) ? 1 : 0;
            // Relies on the mouse messages being numbered consecutively. Offsets left of or above
            // the row are negative and regain their sign when OnRowMessage casts them back.
            if (msg >= GM_MOUSEMOVE && msg <= GM_RBUTTONUP)
                return OnRowMessage(hoverRow, msg, static_cast<uintptr_t>(x - rowsLeft),
                                    static_cast<uintptr_t>(y - (rowsTop + hoverRow * rowPitch)))
                           ? 1
                           : 0;
        } else {
            ensureRequested = 0;
        }
    } else if (msg == GM_LBUTTONDOWN) {
        OnButton(hoverButton);
    }
    return 0;
}

void CMenuListPage::Draw() {
    // Must precede RowsTop, which depends on the scroll this call changes.
    UpdateScroll();
    const int32_t rowsLeft = RowsLeft(), rowsTop = RowsTop();
    for (int i = 0; i < rowCount; ++i)
        DrawRow(rowsLeft, rowsTop + i * rowPitch, i, i == hoverRow);
    for (uint32_t i = 0; i < buttons.count; ++i)
        buttons[i].Draw(rowsLeft, rowsTop, static_cast<int>(i) == hoverButton ? 1 : 0);
    if (scrollBarShown) {
        gSkinPageScrollTrack.DrawFrame(
            static_cast<float>(absRect.right - 30), static_cast<float>(absRect.top - 6),
            static_cast<float>(absRect.right), static_cast<float>(absRect.bottom + 10), 0);
        gSkinPageScrollThumb.DrawFrame(
            static_cast<float>(absRect.right - 30), static_cast<float>(absRect.top + thumbPos + 2),
            static_cast<float>(absRect.right),
            static_cast<float>(absRect.top + thumbPos + 2 + thumbSize), 0);
    }
}
