/*
 * Draws a scrolling help text with rules, a camera picture and object icons laid over it. Text and
 * pictures share one origin, the top of the page less the scroll offset, and are placed in
 * multiples of the small font's line height. The positions are fixed numbers, so adding or
 * removing a line in the texts means moving the pictures, the rules and the total height with it.
 */
#include "frontend/helppage.h"

#include "core/d3dapp.h"
#include "frontend/menuframe.h"
#include "frontend/menustate.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"

#include <initializer_list>

// The texts hold 13, 10 and 29 line breaks, 52 in all, which leaves three spare lines at the end.
#define HELP_LINES 55

const char* const kHelpTexts[3] = {
    "\nControls:\n\n  Move the mouse to tilt the playfield.\n  Press 'SPACE' or Left Mouse "
    "Button to\n     center the playfield.\n  Press 'R' to quick restart.\n  Press 'C' to switch "
    "camera angle.\n\n\n\n\n\n",
    "How to play?\n\n   Tilt the playfield in order to move\n   the balls into the finish "
    "circles\n   displayed as spinning spirals. A floating\n   number over these finish circles "
    "indicate\n   how many balls are left to be placed\n   there.\n\n\n",
    "List of objects:\n\n\t\t\t\tBalls\n\n       Balls have different sizes, masses,\n       and "
    "can be magnetised.\n\n\t\t\t\tFinishes\n\n       A finish area is defined by a\n       "
    "spinning spiral circle and a\n       floating number indicating the\n       required number "
    "of balls.\n\n\t\t\t\tHoles\n\n       Small holes in the table are\n       used to help the "
    "balls stay in\n       position.\n\n\t\t\t\tSprings\n\n       Springs are used to push the "
    "balls\n       touching them.\n\n\t\t\t\tMagnets\n\n       Magnets are displayed as red "
    "or\n       blue circular slices.\n",
};

void CHelpPage::OnBack() {
    MenuPage_DefaultBack();
}

void CHelpPage::Draw() {
    const float lh = gFontSmall.LineHeight();
    // Set before UpdateScroll, which needs the height to limit the scroll that top is computed
    // from.
    contentHeight = static_cast<int32_t>(HELP_LINES * lh);
    UpdateScroll();
    // Centres the content in the area right of a 216 pixel strip: a width of 1024 gives 620.
    const float cx = static_cast<float>((gScreenWidth + 216) / 2);
    const float top = static_cast<float>(absRect.top - scroll);

    for (float line : {14.0f, 24.0f}) {
        const float y = top + 10.0f + line * lh;
        gSkinRowLine.DrawFrame(cx - 190.0f, y, cx + 170.0f, y + 4.0f, 0);
    }
    if (gMenuTexHelpCameras) {
        Sprite_Draw(gMenuTexHelpCameras, cx - 125.0f, top - 36.0f + 11.0f * lh);
        const float rows[5] = {27.0f, 32.0f, 39.0f, 45.0f, 50.0f};
        if (gMenuTexHelpIcons)
            for (int k = 0; k < 5; ++k)
                gHelpIconStrip.DrawFrameAt(cx - 180.0f, top - 36.0f + rows[k] * lh, k);
    }

    // The font is shared, so its snapping is put back after printing.
    const uint32_t snap = gFontSmall.pixelSnap;
    gFontSmall.SetPixelSnap(1);
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    gFontSmall.SetPos(cx - 200.0f, top + 10.0f);
    for (const char* text : kHelpTexts)
        gFontSmall.PrintText(text);
    gFontSmall.SetPixelSnap(static_cast<int>(snap));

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
CHelpPage gHelpPage;
