// Page buttons: sized to their caption, drawn with the skin's button face.
#include "gui/pagebutton.h"

#include "core/strsafe.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"

// The button is 44 high and 44 wider than its caption, centred on the given point. A caption 100
// wide at centreX 200 gives width 144, left 128 and right 272. The font must be set, since it
// measures the caption here.
void CPageButton::Init(CFont* captionFont, int32_t centreX, int32_t centreY, const char* text) {
    font = captionFont;
    Str_CopyN(caption, sizeof(caption), text ? text : "");
    enabled = 1;
    decoration = 0;
    const int32_t width = static_cast<int32_t>(font->TextWidth(caption)) + 44;
    left = centreX - width / 2;
    top = centreY - 22;
    right = left + width;
    bottom = centreY + 22;
}

// dx and dy move the stored rectangle from the row origin to the screen.
void CPageButton::Draw(int32_t dx, int32_t dy, int frame) {
    const uint32_t c = enabled ? 0xFFFFFFFF : 0x5FFFFFFF;
    Sprite_SetColors(c, 0xFF000000);
    gSkinButton.DrawFrame(static_cast<float>(left + dx), static_cast<float>(top + dy),
                          static_cast<float>(right + dx + 8), static_cast<float>(bottom + dy),
                          frame);
    // Centres the line in the 44 pixels set by Init: a line height of 20 gives 12, and gFontBig
    // sits 2 lower. dy is already included.
    const int32_t yo =
        dy + (44 - static_cast<int32_t>(font->LineHeight())) / 2 + (font == &gFontBig ? 2 : 0);
    font->SetColor(c);
    font->SetPixelSnap(1);
    font->SetAlign(FONT_ALIGN_CENTRE);
    font->DrawText(caption, static_cast<float>(dx + (left + right) / 2),
                   static_cast<float>(top + yo), 0);
    font->SetAlign(FONT_ALIGN_LEFT);
    // The side pictures follow the caption's offset, so they shift with the font's line height.
    const int32_t my = (top + bottom) / 2 + yo;
    if (decoration == 1) {
        gSkinPageButtonMark.DrawFrameAt(static_cast<float>(left + dx + 13),
                                        static_cast<float>(my - 26), 0);
        gSkinPageButtonMark.DrawFrameAt(static_cast<float>(right + dx - 32),
                                        static_cast<float>(my - 26), 0);
    } else if (decoration == 2) {
        Sprite_Draw(gTexNetSync, static_cast<float>(left + dx + 8), static_cast<float>(my - 28));
        Sprite_Draw(gTexNetSync, static_cast<float>(right + dx - 40), static_cast<float>(my - 28));
    }
    // Sprite and font colours outlast this call, so they go back to white for whatever is drawn
    // next.
    Sprite_SetColors(0xFFFFFFFF, 0xFF000000);
    font->SetColor(0xFFFFFFFF);
    font->SetColor2(0xFF000000);
}

void PageButtonArray_Add(CArray<CPageButton>* buttons, const CPageButton& button) {
    buttons->Add(button);
}
