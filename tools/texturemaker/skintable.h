// Where every image strip of the GUI skin lies in the two 256 x 256 skin atlases, as the
// skin code cuts them: rectangle of the first frame (left, top, right, bottom in texels),
// frame count (frames stacked downward), the stretch positions inside a frame (left,
// right, top, bottom; -1 for a strip cut without them) and the group of strips that may
// share texels (the menu chrome's pieces overlap each other by design, and the box frame
// is the union of the two halves of the HUD panel).
#pragma once

#include <vector>

struct SSkinStrip {
    const char* name;
    int atlas; // 1 "tmap/GUIbk.tga", 2 "tmap/GUIbk2.tga"
    int left, top, right, bottom;
    int frames;
    int stretchLeft, stretchRight, stretchTop, stretchBottom;
    const char* overlapGroup; // "" when the strip shares no texel with another
};

const std::vector<SSkinStrip>& Skin_Strips();
const SSkinStrip& Skin_Find(const char* name);
