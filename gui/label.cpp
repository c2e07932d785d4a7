/*
 * Draws a window's text as a single line, centred vertically in the client area and placed
 * horizontally by the style, where right alignment wins over centring.
 */
#include "gui/label.h"

#include "graphics/font.h"
#include "gui/wndmgr.h"

void CGuiLabel::Draw() {
    CGuiWnd::Draw();
    const int32_t lineHeight = static_cast<int32_t>(font->LineHeight());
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
    // A client height of 20 and a line of 12 put the text 4 pixels down.
    const int32_t y = absRect.top + clientRect.top + ClientHeight() / 2 - lineHeight / 2;
    font->SetColor(gGuiTextColor);
    font->DrawText(text, static_cast<float>(x), static_cast<float>(y), 0);
}
