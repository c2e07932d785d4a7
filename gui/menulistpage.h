// A list page: a column of rows and a few page buttons on a scrolling panel. The
// front-end pages derive from it and fill in OnButton, OnRowMessage, OnSliderChanged and
// their own drawing.
#pragma once
#include <cstdint>

#include "core/array.h"
#include "gui/menupanel.h"
#include "gui/pagebutton.h"

class CMenuRow;

// How list rows show their value.
enum { VALUEMODE_COLUMN = 0, VALUEMODE_RIGHT = 1, VALUEMODE_HIDDEN = 2 };

class CMenuListPage : public CMenuPanel {
public:
    int32_t rowCount = 0;
    int32_t hoverRow = -1, hoverButton = -1, dragRow = -1;
    uint32_t dragSlider = 0;
    float hoverTime = 0.0f;
    CPtrArray<CMenuRow> rows{2};
    CArray<CPageButton> buttons{16};
    int32_t rowWidth = 0, rowPitch = 0;
    int32_t valueMode = VALUEMODE_COLUMN;

    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Draw() override;
    virtual int OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b);
    virtual int OnButton(int index);
    virtual void DrawRow(int32_t x, int32_t y, int row, int highlighted);
    virtual void OnSliderChanged(CMenuRow* row);

    void SetRows(int32_t count, int32_t width, int32_t pitch);
    void AddButton(int32_t centreX, int32_t centreY, const char* caption);
    CMenuRow* Row(int index) const;
    int32_t RowsLeft() const;
    int32_t RowsTop() const;
};
