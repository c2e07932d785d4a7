/*
 * Shows one shared hover box that has to be asked for again every frame. Gui_SetTooltip notes the
 * request, the text and when the wait began; Tooltip_Update makes a request visible once the delay
 * has passed and then clears it; Tooltip_Render draws the box, fading in. A frame therefore needs
 * its requests first, then the update, then the drawing.
 */
#include "gui/tooltip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/d3dapp.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"
#include "inputaudio/input.h"

STooltip gTooltip = {};
int gTooltipRequested = 0, gTooltipVisible = 0, gTooltipMoved = 0;
float gTooltipTime = 0.0f;
int32_t gTooltipX = 0, gTooltipY = 0;

namespace {
const float kTooltipDelay = 0.25f;
} // namespace

void Tooltip_Clear(STooltip* box) {
    std::memset(box, 0, sizeof(*box));
}

// Measures line by line: the widest line sets the width, 56 at least, and the line count sets the
// height. Empty text still counts as one line.
void Tooltip_SetText(STooltip* box, const char* text, uint32_t owner) {
    std::strncpy(box->text, text ? text : "", TOOLTIP_TEXT_SIZE - 1);
    box->text[TOOLTIP_TEXT_SIZE - 1] = 0;
    box->owner = owner;
    int32_t widest = 0, lines = 0;
    char line[TOOLTIP_TEXT_SIZE];
    const char* p = box->text;
    for (;;) {
        const char* end = std::strchr(p, '\n');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        std::memcpy(line, p, length);
        line[length] = 0;
        widest = std::max(widest, static_cast<int32_t>(gFontTip.TextWidth(line)));
        ++lines;
        if (!end)
            break;
        p = end + 1;
    }
    box->lines = lines;
    box->width = std::max(widest + 10, 56);
    box->height = static_cast<int32_t>(gFontTip.LineHeight()) * lines + 10;
}

void Gui_SetTooltip(uint32_t owner, const char* text, int32_t x, int32_t y, int immediate) {
    if (x == -1 && y == -1) {
        x = gInput.pointerX;
        y = gInput.pointerY;
    }
    gTooltipRequested = 1;
    // The comparison stops at the stored length, so a text that was cut still matches. Otherwise
    // the wait would restart at each call and the box would not appear.
    if (owner != gTooltip.owner ||
        std::strncmp(text ? text : "", gTooltip.text, TOOLTIP_TEXT_SIZE - 1) != 0) {
        Tooltip_SetText(&gTooltip, text, owner);
        gTooltipTime = gClockTime;
        gTooltipMoved = 0;
    }
    const int32_t dx = std::abs(x - gTooltipX), dy = std::abs(y - gTooltipY);
    bool moved = false;
    // A visible box stays put for moves up to 8 pixels. A larger one restarts the wait, which
    // hides the box at the next update; the position then catches up in the branch below.
    if (gTooltipVisible) {
        if (dx >= 9 || dy >= 9) {
            gTooltipTime = gClockTime;
            gTooltipMoved = 1;
            moved = true;
        }
    } else if (dx >= 2 || dy >= 2) {
        gTooltipTime = gClockTime;
        gTooltipX = x;
        gTooltipY = y;
        moved = true;
    }
    // With the clock at 0 or later, a start of -1 has passed the delay already and gives full
    // opacity at once.
    if (immediate && !moved)
        gTooltipTime = -1.0f;
}

void Tooltip_Update() {
    if (!gTooltipRequested) {
        gTooltipVisible = 0;
        gTooltipMoved = 0;
    } else {
        gTooltipVisible = gClockTime - gTooltipTime > kTooltipDelay ? 1 : 0;
    }
    gTooltipRequested = 0;
}

void Tooltip_Render() {
    if (gTooltipVisible)
        Tooltip_Draw(&gTooltip, gTooltipX, gTooltipY,
                     (gClockTime - gTooltipTime - kTooltipDelay) * 6.0f);
}

STooltipLayout Tooltip_Place(const STooltip* box, int32_t x, int32_t y) {
    STooltipLayout out = {};
    // s is how far the box reaches left of the pointer, 16 or more. With width 100 on a 1024
    // screen, x = 500 gives 16, while x = 980 gives 69 and boxRight is exactly 1024.
    const int32_t s = std::max(16, std::min(box->width - 25, box->width - gScreenWidth + x + 13));
    out.boxLeft = x - s - 3;
    out.boxRight = x - s + box->width + 13;
    out.textX = x - s + 5;
    out.arrowX = x - 3;
    // With height 24, y = 50 leaves no room above (-3), so the box goes below, from 73 to 113.
    if (y - box->height - 29 > 0) {
        out.above = 1;
        out.boxTop = y - box->height - 29;
        out.boxBottom = y - 13;
        out.arrowY = y - 26;
        out.textY = y - 26 - box->height + 5;
    } else {
        out.above = 0;
        out.boxTop = y + 23;
        out.boxBottom = y + box->height + 39;
        out.arrowY = y - 6;
        out.textY = y + 31;
    }
    return out;
}

void Tooltip_Draw(const STooltip* box, int32_t x, int32_t y, float alpha) {
    alpha = std::clamp(alpha, 0.0f, 0.88f);
    const uint32_t colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0x00FFFFFF;
    const STooltipLayout place = Tooltip_Place(box, x, y);
    Sprite_SetColors(colour, 0xFF000000);
    gSkinTooltip.DrawFrame(static_cast<float>(place.boxLeft), static_cast<float>(place.boxTop),
                           static_cast<float>(place.boxRight), static_cast<float>(place.boxBottom),
                           0);
    (place.above ? gSkinTooltipArrowDown : gSkinTooltipArrowUp)
        .DrawFrameAt(static_cast<float>(place.arrowX), static_cast<float>(place.arrowY), 0);
    gFontTip.SetColor(colour);
    gFontTip.DrawText(box->text, static_cast<float>(place.textX), static_cast<float>(place.textY),
                      0);
    Sprite_SetColors(0xFFFFFFFF, 0xFF000000);
    gFontTip.SetColor(0xFFFFFFFF);
}
