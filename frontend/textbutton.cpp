/*
 * A caption button that sizes itself to its text and brightens under the pointer. Set stores the
 * caption and places the button; after that Update follows the pointer each step and Draw shows
 * the result.
 */
#include "frontend/textbutton.h"

#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"
#include "inputaudio/input.h"

#include <cstdio>

void CTextButton::Set(int x, int y, const char* caption, int align, int buttonStyle) {
    // Copying through "%s" keeps percent signs literal and cuts a long caption to fit; null
    // becomes empty.
    std::snprintf(text, sizeof(text), "%s", caption ? caption : "");
    style = buttonStyle;
    alignment = align;
    hovered = 0;
    highlight = 0.0f;
    Layout(x, y);
}

// y is the vertical centre, while x is the left edge, centre or right edge depending on alignment.
// The stored text is measured, so it must be set first.
void CTextButton::Layout(int x, int y) {
    SIZE size = {0, 0};
    gFontBig.MeasureText(text, &size);
    const int width = static_cast<int>(size.cx) + TEXTBUTTON_PADDING;
    top = y - TEXTBUTTON_HEIGHT / 2;
    bottom = y + TEXTBUTTON_HEIGHT / 2;
    if (alignment == TEXTBUTTON_CENTRE)
        left = x - width / 2;
    else if (alignment == TEXTBUTTON_RIGHT)
        left = x - width;
    else
        left = x;
    right = left + width;
}

void CTextButton::Update(float dt) {
    hovered = gInput.pointerX >= left && gInput.pointerX <= right && gInput.pointerY >= top &&
              gInput.pointerY <= bottom;
    if (hovered) {
        // The highlight takes 0.1 units of dt to go fully on or off, clamped to 0 and 1.
        highlight += 10.0f * dt;
        if (highlight > 1.0f)
            highlight = 1.0f;
    } else {
        highlight -= 10.0f * dt;
        if (highlight < 0.0f)
            highlight = 0.0f;
    }
}

void CTextButton::Draw() {
    D3DCOLOR colour = 0xFFFFFFFF;
    if (style == 1) {
        // Alpha runs from 76 without highlight to 255 at full.
        const int alpha = static_cast<int>((highlight * 0.7f + 0.3f) * 255.0f);
        colour = (static_cast<D3DCOLOR>(alpha) << 24) | 0x00FFFFFFu;
        Sprite_SetColors(colour, 0);
    }
    gSkinButton.DrawFrame(static_cast<float>(left), static_cast<float>(top),
                          static_cast<float>(right + 8), static_cast<float>(bottom),
                          hovered ? 1 : 0);
    gFontBig.SetColor(colour);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(static_cast<float>(left + right) * 0.5f,
                     static_cast<float>(top + bottom) * 0.5f - 12.0f, "%s", text);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gFontBig.SetColor(0xFFFFFFFF);
    Sprite_SetColors(0xFFFFFFFF, 0);
}
