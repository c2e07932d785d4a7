/*
 * Scrolls and draws a list whose items belong to the parent window. The scroll bar owns the
 * position: dragging and the wheel change it, and the list copies it into firstVisible on each
 * Tick. Drawing and hit testing both start from RowsTop, so a press lands on the row that is seen.
 * The list must be created before its row height is set, since the number of rows comes from the
 * client height.
 */
#include "gui/listbox.h"

#include <algorithm>

#include "gui/skin.h"
#include "gui/wndmgr.h"

// --- Scroll bar ----------------------------------------------------------------------------

void CGuiScrollBar::OnCreate() {
    position = total = visible = 0;
}

int CGuiScrollBar::OnMessage(uint32_t msg, uintptr_t, uintptr_t b) {
    switch (msg) {
    case GM_LBUTTONDOWN:
        WndMgr_SetCapture(this);
        return 1;
    case GM_LBUTTONUP:
        WndMgr_ReleaseCapture();
        return 1;
    case GM_MOUSEMOVE:
        // Moves count only during a drag begun by a press on the bar; mere hovering does not
        // scroll.
        if (captureWnd == this)
            position = Gui_ScrollFromMouse(absRect.top, absRect.bottom, static_cast<int32_t>(b),
                                           total, visible, 26);
        return 1;
    default:
        return 0;
    }
}

void CGuiScrollBar::Tick() {
    // A wheel delta of 120 moves 6 items towards the start; one smaller than 20 divides to 0 and
    // is lost.
    position -= WndMgr_GetWheelDelta(this) / 20;
    // std::clamp needs its upper bound not below the lower one, hence the inner max.
    position = std::clamp(position, 0, std::max(total - visible, 0));
}

void CGuiScrollBar::ThumbFractions(float* positionFraction, float* thumbFraction) const {
    const int32_t range = total - visible;
    *positionFraction = range > 0 ? static_cast<float>(position) / static_cast<float>(range) : 0.0f;
    *thumbFraction =
        total > 0 && range > 0 ? static_cast<float>(visible) / static_cast<float>(total) : 1.0f;
}

void CGuiScrollBar::Draw() {
    CGuiWnd::Draw();
    float positionFraction = 0.0f, thumbFraction = 1.0f;
    ThumbFractions(&positionFraction, &thumbFraction);
    Gui_DrawScrollBar(absRect.left, absRect.top, absRect.right - absRect.left,
                      absRect.bottom - absRect.top, positionFraction, thumbFraction);
}

// --- List box ------------------------------------------------------------------------------

void CGuiListBox::OnCreate() {
    // Gives up 32 pixels for the bar; Layout runs again before clientRect is used to place it.
    rect.right -= 32;
    CGuiWnd::Layout();
    // The bar stands 4 to 32 pixels right of the list, over its full height (in the list's
    // client coordinates).
    const int32_t outerRight = rect.right - rect.left - clientRect.left;
    const int32_t outerTop = -clientRect.top;
    const int32_t outerBottom = rect.bottom - rect.top - clientRect.top;
    scrollBar.font = font;
    scrollBar.Create(outerRight + 4, outerTop, outerRight + 32, outerBottom, this, WS_GUI_NOFRAME);
    itemCount = 0;
    firstVisible = 0;
    hoverItem = selectedItem = -1;
}

void CGuiListBox::SetItemHeight(int32_t height) {
    itemHeight = height;
    // Whole rows only: a height of 100 with rows of 18 gives 5. A height of zero or less gives no
    // rows instead of a division by zero.
    visibleRows = height > 0 ? ClientHeight() / height : 0;
    firstVisible = 0;
    scrollBar.position = 0;
    scrollBar.total = itemCount;
    scrollBar.visible = std::min(visibleRows, itemCount);
}

void CGuiListBox::SetItemCount(int32_t count) {
    itemCount = count;
    scrollBar.position = 0;
    scrollBar.total = count;
    // Limited to the count, so a short list has a range of 0 and cannot scroll.
    scrollBar.visible = std::min(visibleRows, count);
}

void CGuiListBox::Tick() {
    firstVisible = scrollBar.position;
}

int32_t CGuiListBox::RowsTop() const {
    // Shares out the pixels left over by whole rows: 100 - 5 * 18 = 10 puts the first row 5 pixels
    // down.
    return absRect.top + clientRect.top +
           (clientRect.bottom - clientRect.top - itemHeight * visibleRows) / 2;
}

int32_t CGuiListBox::ItemAt(int32_t y) const {
    if (itemHeight <= 0 || visibleRows <= 0)
        return firstVisible;
    // Rows are hit where they are drawn (centred), not from the client top.
    return firstVisible + std::clamp((y - RowsTop()) / itemHeight, 0, visibleRows - 1);
}

int CGuiListBox::OnMessage(uint32_t msg, uintptr_t, uintptr_t b) {
    const int32_t y = static_cast<int32_t>(b);
    switch (msg) {
    case GM_MOUSEMOVE:
        hoverItem = ItemAt(y);
        return 1;
    case GM_LBUTTONDOWN: {
        const int32_t c = ItemAt(y);
        // ItemAt clamps to the rows, not to the items, so a short list can yield an index past its
        // end.
        if (c >= itemCount) {
            selectedItem = -1;
        } else {
            // Set before the message, because the parent may refill the list in its handler and
            // reset the selection to -1.
            selectedItem = c;
            WndMgr_SendMessage(parent, GM_LIST_SELECT, reinterpret_cast<uintptr_t>(this),
                               static_cast<uintptr_t>(c));
        }
        return 1;
    }
    case GM_MOUSELEAVE:
        hoverItem = -1;
        return 1;
    case GM_LBUTTONDBLCLK:
        return 1;
    default:
        return 0;
    }
}

void CGuiListBox::Draw() {
    CGuiWnd::Draw();
    const int32_t top = RowsTop();
    for (int32_t r = 0; r < visibleRows; ++r) {
        const int32_t index = firstVisible + r;
        if (index >= itemCount)
            break;
        SListDrawItem item = {absRect.left + clientRect.left,
                              top + r * itemHeight,
                              absRect.left + clientRect.right,
                              top + (r + 1) * itemHeight,
                              index,
                              index == hoverItem ? 1 : 0,
                              index == selectedItem ? 1 : 0};
        // The record lives for this pass of the loop only; the handler must not keep its address.
        WndMgr_SendMessage(parent, GM_LIST_DRAWITEM, reinterpret_cast<uintptr_t>(&item), 0);
    }
}
