/*
 * Handles the clicks of push, toggle, radio and menu buttons, and draws buttons and text labels. A
 * press updates the checked state first and sends its messages afterwards, so the receivers find
 * the new state. Draw passes the checked and hover states to the virtual DrawFace, so a derived
 * button can change its look and keep the click logic. Button faces set their font back to left
 * alignment when they finish.
 */
#include "gui/button.h"

#include "core/clickqueue.h"
#include "graphics/font.h"
#include "graphics/imagestrip.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"

uint32_t gButtonTextColor = 0xFFFFFFFF;

namespace {
int32_t LineHeightOf(CFont* font) {
    return static_cast<int32_t>(font->LineHeight());
}
} // namespace

void CGuiButton::OnCreate() {
    checked = 0;
    prevRadio = nextRadio = nullptr;
    if (style & WS_GUI_SKINBUTTON)
        font = &gFontBig;
}

// Only state 1 touches the group: it clears the neighbours on both sides by following the links
// outwards from this button. Their fields are written directly, so they get no message. Both
// chains must end in null, as a ring would keep the loops running for ever.
void CGuiButton::SetChecked(uint32_t state) {
    checked = state;
    if (state != 1)
        return;
    for (CGuiButton* b = prevRadio; b; b = b->prevRadio)
        b->checked = 0;
    for (CGuiButton* b = nextRadio; b; b = b->nextRadio)
        b->checked = 0;
}

int CGuiButton::OnMessage(uint32_t msg, uintptr_t, uintptr_t) {
    if (msg == GM_LBUTTONDOWN) {
        // A press that arrives while the mouse is over another window is taken but clicks nothing.
        if (hoverWnd != this)
            return 1;
        if (style & WS_GUI_RADIO)
            SetChecked(1);
        else if (style & WS_GUI_TOGGLE)
            SetChecked(!checked);
        WndMgr_SendMessage(this, GM_CLICKED, 0, 0);
        WndMgr_SendMessage(parent, GM_COMMAND, reinterpret_cast<uintptr_t>(this), 0);
        return 1;
    }
    if (msg == GM_LBUTTONUP) {
        WndMgr_ReleaseCapture();
        return 1;
    }
    return 0;
}

void CGuiButton::Draw() {
    DrawFace(static_cast<int>(checked), hoverWnd == this);
}

void CGuiButton::DrawFace(int pressed, int hover) {
    const int32_t cx = (absRect.left + absRect.right) / 2;
    // DrawText is given the top of the line, so half the line height comes off the centre: top
    // 100, bottom 130 and line height 20 give 105.
    const int32_t cy = (absRect.top + absRect.bottom) / 2 - LineHeightOf(font) / 2;
    if (style & WS_GUI_SKINBUTTON) {
        const int frame = checked ? 2 : (hover ? 1 : 0);
        gSkinButton.DrawFrame(static_cast<float>(absRect.left), static_cast<float>(absRect.top),
                              static_cast<float>(absRect.right + 5),
                              static_cast<float>(absRect.bottom), frame);
        font->SetAlign(FONT_ALIGN_CENTRE);
        font->DrawText(text, static_cast<float>(cx), static_cast<float>(cy + 3), 0);
        font->SetAlign(FONT_ALIGN_LEFT);
        return;
    }
    const uint32_t hoverSpecular = hover ? 0xFF404040 : 0xFF000000;
    // The frame colour is a global, so it is put back right after the frame is drawn; otherwise
    // the hover tint would carry over to later frames.
    gFrameSpecular = hoverSpecular;
    DrawSkinFrame(absRect, pressed ? gTexClientEdgeIn : gTexClientEdgeOut, 6.0f, gTexWinEdgeShadow,
                  (style & WS_GUI_NOFRAME) ? 0.0f : 5.0f);
    gFrameSpecular = 0xFF000000;
    const int32_t p = pressed ? 1 : 0;
    font->SetAlign(FONT_ALIGN_CENTRE);
    font->SetColor(gButtonTextColor);
    font->SetColor2(hoverSpecular);
    font->DrawText(text, static_cast<float>(cx + p), static_cast<float>(cy + p), 0);
    font->SetAlign(FONT_ALIGN_LEFT);
    font->SetColor(gGuiTextColor);
    font->SetColor2(0xFF000000);
}

int CMenuButton::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    const bool enterOrLeave = msg == GM_MOUSEENTER || msg == GM_MOUSELEAVE;
    if (enterOrLeave)
        QueueGuiSound(GUISOUND_UPDOWN);
    const int taken = CGuiButton::OnMessage(msg, a, b);
    // The base handler returns 0 for enter and leave, so they are reported as taken here; other
    // messages keep its answer.
    return enterOrLeave ? 1 : taken;
}

// Sets no font colours, so the text appears in whatever colours the font already has.
void CMenuButton::DrawFace(int pressed, int hover) {
    gSkinButton.DrawFrame(static_cast<float>(absRect.left), static_cast<float>(absRect.top),
                          static_cast<float>(absRect.right + 8), static_cast<float>(absRect.bottom),
                          pressed ? 2 : (hover ? 1 : 0));
    const int32_t p = pressed ? 1 : 0;
    font->SetPixelSnap(1);
    font->SetAlign(FONT_ALIGN_CENTRE);
    font->DrawText(
        text, static_cast<float>((absRect.left + absRect.right) / 2 + p),
        static_cast<float>((absRect.top + absRect.bottom) / 2 + 3 - LineHeightOf(font) / 2 + p), 0);
    font->SetAlign(FONT_ALIGN_LEFT);
}

void CGuiLabel::Draw() {
    CGuiWnd::Draw();
    const int32_t lineHeight = static_cast<int32_t>(font->LineHeight());
    // x is the point the text is aligned to: with the client area starting at 10 and 200 wide, it
    // is 210 for right, 110 for centre and 10 for left. Right wins when both style bits are set.
    int32_t x = absRect.left + clientRect.left;
    if (style & WS_GUI_ALIGNRIGHT) {
        x += ClientWidth();
        font->SetAlign(FONT_ALIGN_RIGHT);
    } else if (style & WS_GUI_ALIGNCENTRE) {
        x += ClientWidth() / 2;
        font->SetAlign(FONT_ALIGN_CENTRE);
    } else {
        font->SetAlign(FONT_ALIGN_LEFT);
    }
    const int32_t y = absRect.top + clientRect.top + ClientHeight() / 2 - lineHeight / 2;
    font->SetColor(gGuiTextColor);
    font->DrawText(text, static_cast<float>(x), static_cast<float>(y), 0);
}
