/*
 * Keeps a list position in items and moves it by dragging or by the wheel. A press captures the
 * mouse, moves during the capture turn the pointer's height into a position, and Tick adds the
 * wheel and clamps the result. Creation zeroes the counts, so total and visible have to be set
 * after it.
 */
#include "gui/scrollbar.h"

#include <algorithm>

#include "gui/skin.h"
#include "gui/wndmgr.h"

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
        if (captureWnd == this)
            position = Gui_ScrollFromMouse(absRect.top, absRect.bottom, static_cast<int32_t>(b),
                                           total, visible, 26);
        return 1;
    default:
        return 0;
    }
}

void CGuiScrollBar::Tick() {
    // A wheel delta of 120 moves 6 items; the division drops remainders below 20.
    position -= WndMgr_GetWheelDelta(this) / 20;
    // With 50 items and 20 visible the last position is 30.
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
