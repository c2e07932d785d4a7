// The text buttons a list page places among its rows: plain records the page hit-tests
// and draws itself.
#pragma once
#include <cstdint>

#include "core/array.h"

class CFont;

struct CPageButton {
    CFont* font;
    char caption[256];
    int32_t left, top, right, bottom; // relative to the page's row origin
    uint32_t enabled;
    int32_t decoration; // 0 none, 1 page-button marks, 2 the net-sync picture, on each side

    void Init(CFont* captionFont, int32_t centreX, int32_t centreY, const char* text);
    void SetEnabled(uint32_t flag) { enabled = flag; }
    void Draw(int32_t dx, int32_t dy, int frame);
};

void PageButtonArray_Add(CArray<CPageButton>* buttons, const CPageButton& button);
