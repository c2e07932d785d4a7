/*
 * Holds the table of rectangles in the two skin atlases and looks its rows up by name. Skin_Strips
 * builds the list on first use and hands out the same one after that; Skin_Find walks it and
 * returns a reference into it. The table is never changed once built, so such references stay
 * valid while it exists. The drawing code places its pieces by these rectangles, so moving a row
 * moves the painted strip as well.
 */
#include "skintable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const std::vector<SSkinStrip>& Skin_Strips() {
    // A row holds the name, atlas number, left, top, right, bottom and frame count, then four
    // stretch limits and a tag. Right and bottom are exclusive: 160 to 212 is 52 texels. The
    // limits count from the strip's own corner, columns before rows, as in 9, 28, 2, 44 for
    // gSkinRowBack. A rectangle covers the first frame only, so gSkinButton really takes up rows 0
    // to 156. Rows tagged chrome or box may overlap, since they cut up one shared picture;
    // untagged rows must not share texels.
    static const std::vector<SSkinStrip> strips = {
        // Atlas 1.
        {"gSkinButton", 1, 160, 0, 212, 52, 3, 21, 21, 21, 21, ""},
        {"gSkinButtonFrame", 1, 160, 156, 220, 204, 1, 30, 30, 0, 48, ""},
        {"gSkinPageScrollTrack", 1, 226, 100, 256, 180, 1, 0, 0, 40, 40, ""},
        {"gSkinPageScrollThumb", 1, 226, 180, 256, 244, 1, 0, 0, 32, 32, ""},
        {"gSkinBarTrack", 1, 0, 230, 28, 256, 1, 14, 14, 13, 13, ""},
        {"gSkinBarKnob", 1, 28, 230, 48, 256, 1, 10, 10, 13, 13, ""},
        {"gSkinBarFill", 1, 70, 230, 88, 248, 1, 9, 9, 9, 9, ""},
        {"gSkinColumnLine", 1, 50, 230, 54, 246, 1, 0, 0, 8, 8, ""},
        {"gSkinRowLine", 1, 54, 230, 70, 234, 1, 8, 8, 0, 0, ""},
        {"gSkinRowBack", 1, 148, 204, 180, 256, 1, 9, 28, 2, 44, ""},
        {"gSkinRowBackAlt", 1, 180, 204, 212, 256, 1, 9, 28, 2, 44, ""},
        // The menu chrome (gSkinChrome): fixed pieces and one-texel strips.
        {"chrome top left", 1, 0, 0, 78, 84, 1, -1, -1, -1, -1, "chrome"},
        {"chrome top column 78", 1, 78, 0, 79, 84, 1, -1, -1, -1, -1, "chrome"},
        {"chrome top middle", 1, 78, 0, 140, 84, 1, -1, -1, -1, -1, "chrome"},
        {"chrome top column 140", 1, 140, 0, 141, 84, 1, -1, -1, -1, -1, "chrome"},
        {"chrome second left", 1, 0, 84, 34, 126, 1, -1, -1, -1, -1, "chrome"},
        {"chrome second column 34", 1, 34, 84, 35, 126, 1, -1, -1, -1, -1, "chrome"},
        {"chrome second middle", 1, 34, 84, 114, 126, 1, -1, -1, -1, -1, "chrome"},
        {"chrome second column 114", 1, 114, 84, 115, 126, 1, -1, -1, -1, -1, "chrome"},
        {"chrome second right", 1, 114, 84, 148, 126, 1, -1, -1, -1, -1, "chrome"},
        {"chrome body left", 1, 0, 126, 34, 127, 1, -1, -1, -1, -1, "chrome"},
        {"chrome body texel 34", 1, 34, 126, 35, 127, 1, -1, -1, -1, -1, "chrome"},
        {"chrome body middle", 1, 34, 126, 114, 127, 1, -1, -1, -1, -1, "chrome"},
        {"chrome body texel 114", 1, 114, 126, 115, 127, 1, -1, -1, -1, -1, "chrome"},
        {"chrome body right", 1, 114, 126, 148, 127, 1, -1, -1, -1, -1, "chrome"},
        {"chrome bottom left", 1, 0, 126, 34, 230, 1, -1, -1, -1, -1, "chrome"},
        {"chrome bottom column 34", 1, 34, 126, 35, 230, 1, -1, -1, -1, -1, "chrome"},
        {"chrome bottom middle", 1, 34, 126, 114, 230, 1, -1, -1, -1, -1, "chrome"},
        {"chrome bottom column 114", 1, 114, 126, 115, 230, 1, -1, -1, -1, -1, "chrome"},
        {"chrome bottom right", 1, 114, 126, 148, 230, 1, -1, -1, -1, -1, "chrome"},
        // Atlas 2.
        {"gSkinPanel", 2, 0, 0, 72, 72, 1, 33, 33, 33, 33, ""},
        {"gSkinTab", 2, 72, 16, 136, 66, 1, 32, 32, 32, 32, ""},
        {"gSkinTabAlt", 2, 136, 16, 200, 66, 1, 32, 32, 32, 32, ""},
        {"gSkinRowBar", 2, 200, 16, 232, 48, 1, 16, 16, 0, 0, ""},
        {"gSkinTooltip", 2, 148, 66, 180, 98, 1, 16, 16, 16, 16, ""},
        {"gSkinTooltipArrowDown", 2, 180, 66, 212, 98, 1, -1, -1, -1, -1, ""},
        {"gSkinTooltipArrowUp", 2, 212, 66, 244, 98, 1, -1, -1, -1, -1, ""},
        {"gSkinBrowserMark", 2, 176, 98, 204, 126, 1, -1, -1, -1, -1, ""},
        {"gSkinPageButtonMark", 2, 204, 98, 226, 126, 1, -1, -1, -1, -1, ""},
        {"gSkinTimelineBar", 2, 72, 0, 104, 16, 1, 16, 16, 8, 8, ""},
        {"gSkinTimelineTick", 2, 104, 0, 107, 10, 1, -1, -1, -1, -1, ""},
        {"gSkinTimelineKnob", 2, 107, 0, 115, 10, 1, 4, 4, 5, 5, ""},
        {"gSkinTimelineMarker", 2, 115, 0, 150, 15, 1, -1, -1, -1, -1, ""},
        {"gSkinBox", 2, 32, 72, 116, 130, 1, 42, 42, 27, 27, "box"},
        {"gSkinHudLeft", 2, 74, 72, 116, 130, 1, 1, 1, 0, 0, "box"},
        {"gSkinHudRight", 2, 32, 72, 74, 130, 1, 41, 41, 0, 0, "box"},
        {"gSkinMenuHeader", 2, 116, 66, 148, 139, 1, 31, 31, 0, 0, ""},
        {"gSkinTutorialEdge", 2, 0, 146, 16, 194, 1, 8, 8, 0, 0, ""},
        {"gSkinTutorialPanel", 2, 16, 146, 196, 226, 1, -1, -1, -1, -1, ""},
        {"gSkinTutorialIcon", 2, 200, 146, 228, 200, 1, -1, -1, -1, -1, ""},
    };
    return strips;
}

// Compares whole names, including case, and takes the first match, so names must be unique and the
// argument must not be null.
const SSkinStrip& Skin_Find(const char* name) {
    for (const SSkinStrip& strip : Skin_Strips()) {
        if (std::strcmp(strip.name, name) == 0) {
            return strip;
        }
    }
    // There is no row to return a reference to, so a misspelt name is reported and stops the
    // program before anything is painted in a wrong place.
    std::fprintf(stderr, "texturemaker: no skin strip %s\n", name);
    std::abort();
}
