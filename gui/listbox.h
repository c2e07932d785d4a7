// The scroll bar and the list box. The list box draws none of its items: it asks its
// parent to draw each visible row (GM_LIST_DRAWITEM) and reports presses (GM_LIST_SELECT).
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

// GM_LIST_DRAWITEM's argument points to one of these.
struct SListDrawItem {
    int32_t left, top, right, bottom; // the row in screen pixels
    int32_t index;
    int32_t hover;
    int32_t selected;
};

class CGuiListBox : public CGuiWnd {
public:
    CGuiScrollBar scrollBar;
    int32_t itemHeight = 0, itemCount = 0, visibleRows = 0, firstVisible = 0;
    int32_t hoverItem = -1, selectedItem = -1;
    float unusedTime = 0.0f;

    void OnCreate() override;
    void Tick() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Draw() override;

    void SetItemHeight(int32_t height);
    void SetItemCount(int32_t count);
    // Screen y of the first row: the rows stand centred in the client area.
    int32_t RowsTop() const;
    // The item a pointer at screen y lies on (firstVisible + the row, clamped to the rows).
    int32_t ItemAt(int32_t y) const;
};
