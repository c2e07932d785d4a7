// The scroll bar: a track and a thumb over item counts, dragged with the mouse, turned
// with the wheel.
#pragma once
#include "gui/wnd.h"

class CGuiScrollBar : public CGuiWnd {
public:
    int32_t position = 0, total = 0, visible = 0; // item counts

    void OnCreate() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Tick() override;
    void Draw() override;
    // What the thumb shows: the position as a fraction of the range and the visible part;
    // a list that fits (none at all included) gives a full thumb at 0.
    void ThumbFractions(float* positionFraction, float* thumbFraction) const;
};
