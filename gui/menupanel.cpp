// The scrolling panel: its messages and its smooth scrolling.
#include "gui/menupanel.h"

#include <algorithm>

#include "core/clock.h"
#include "core/d3dapp.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "platform/win32/keymap.h"

// Scrolls a panel's content by easing smoothScroll towards targetScroll and rounding it into
// scroll, the offset used for drawing. Dragging the bar, the wheel, the pointer at a track end and
// EnsureVisible requests all act on targetScroll, and UpdateScroll clamps it and derives the thumb
// from the result. UpdateScroll is a per-frame step that needs contentHeight set beforehand;
// content that fits is centred instead.
void CMenuPanel::ResetScroll() {
    scroll = 0;
    smoothScroll = targetScroll = 0.0f;
    thumbPos = thumbSize = 0;
    dragging = 0;
}

void CMenuPanel::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    ResetScroll();
    UpdateScroll();
    // Cleared last, so a page sets its content height after Open, not before.
    contentHeight = 0;
    scrollBarShown = 0;
    header = 0;
    ensureRequested = 0;
}

void CMenuPanel::Layout() {
    const SGuiRect& f = Gui_GetFrameRect();
    SetRect(f.left - 35, f.top - 36, f.right + 34, f.bottom + 34);
}

void CMenuPanel::OnBack() {
    PopPage();
}

// Just records the range; UpdateScroll does the moving over later frames. A negative y cancels the
// request.
void CMenuPanel::EnsureVisible(int32_t y, int32_t height) {
    if (y < 0) {
        ensureRequested = 0;
        return;
    }
    ensureRequested = 1;
    ensureY = y;
    ensureHeight = height;
}

int CMenuPanel::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    const int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    if (msg == GM_RBUTTONDOWN || (msg == GM_KEYDOWN && a == VK_ESCAPE)) {
        OnBack();
        return 1;
    }
    if (msg == GM_LBUTTONDOWN && scrollBarShown && x >= gScreenWidth - MENUPANEL_SCROLL_STRIP &&
        x <= gScreenWidth && y >= 0 && y <= gScreenHeight) {
        WndMgr_SetCapture(this);
        dragging = 1;
        return 1;
    }
    if (msg == GM_MOUSEMOVE && dragging) {
        // Puts the thumb's centre under the pointer: with trackTop 100, thumbSize 80, content 1000
        // and viewHeight20 500, y 240 gives (140 - 40) * 1000 / 500 = 200. UpdateScroll clamps the
        // result.
        if (viewHeight20 > 0)
            targetScroll =
                (static_cast<float>(y - trackTop) - static_cast<float>(thumbSize) * 0.5f) *
                static_cast<float>(contentHeight) / static_cast<float>(viewHeight20);
        return 1;
    }
    // Falls through to return 0, so a derived page still sees the release.
    if (msg == GM_LBUTTONUP && dragging) {
        WndMgr_ReleaseCapture();
        dragging = 0;
    }
    return 0;
}

// Setting all three scroll values together makes the view jump without easing. The sizes come from
// the last UpdateScroll, which also clamps an out-of-range position on its next run.
void CMenuPanel::SetScroll(int32_t position) {
    scroll = position;
    smoothScroll = targetScroll = static_cast<float>(position);
    const int32_t range = contentHeight - viewHeight;
    thumbPos = range > 0 ? static_cast<int32_t>(static_cast<int64_t>(trackHeight - thumbSize) *
                                                position / range)
                         : 0;
}

void CMenuPanel::UpdateScroll() {
    trackTop = absRect.top + 1;
    trackBottom = absRect.bottom - 1;
    trackHeight = trackBottom - trackTop;
    viewHeight20 = trackHeight - 20;
    viewHeight = trackHeight - header - 20;

    // A list that fits (an empty one too) is centred and has no scroll bar.
    if (viewHeight >= contentHeight || contentHeight <= 0) {
        // A view of 500 with content of 200 gives -150, which moves the content down by 150.
        scroll = -(viewHeight - contentHeight) / 2;
        smoothScroll = targetScroll = static_cast<float>(scroll);
        scrollBarShown = 0;
        thumbPos = 0;
        return;
    }
    scrollBarShown = 1;
    thumbSize =
        static_cast<int32_t>(static_cast<int64_t>(viewHeight) * trackHeight / contentHeight);
    int32_t py = std::clamp(gInput.pointerY, trackTop, trackBottom);
    if (modalWnd)
        py = (trackTop + trackBottom) / 2; // no edge scrolling behind a dialog

    float d = 0.0f;
    // Only the sign and a one-pixel threshold of d matter; the distance does not set the speed. If
    // the range is taller than the view and overhangs both ends, its bottom wins.
    if (ensureRequested) {
        if (static_cast<float>(ensureY) < targetScroll)
            d = static_cast<float>(ensureY) - targetScroll;
        const float below = static_cast<float>(ensureY + ensureHeight) - targetScroll -
                            static_cast<float>(viewHeight);
        if (below > 0.0f)
            d = below;
    }
    float speed = 0.0f;
    if (gInput.pointerX >= absRect.left && gInput.pointerX <= absRect.right) {
        if (py == trackTop || d < 0.0f)
            speed = -MENUPANEL_EDGE_SPEED * gFrameDelta;
        else if (py == trackBottom || d >= 1.0f)
            speed = MENUPANEL_EDGE_SPEED * gFrameDelta;
    }
    const float maxScroll = static_cast<float>(contentHeight - viewHeight);
    targetScroll += speed;
    targetScroll -= static_cast<float>(WndMgr_GetWheelDelta(this) / 4);
    targetScroll = std::clamp(targetScroll, 0.0f, maxScroll);

    // Each call covers a sixth of the remaining distance: from 0 towards 60 it reaches 10, then
    // about 18.3.
    smoothScroll += (targetScroll - smoothScroll) / 6.0f;
    smoothScroll = std::clamp(smoothScroll, 0.0f, maxScroll);
    const int32_t previous = scroll;
    scroll = static_cast<int32_t>(smoothScroll + 0.5f);
    if (scroll != previous)
        Widget_PollHover(this); // the row under the still pointer changes
    thumbPos = static_cast<int32_t>(static_cast<int64_t>(trackHeight) * scroll / contentHeight);
}
