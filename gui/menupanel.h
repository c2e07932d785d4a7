// List pages: a scrolling panel inside the menu frame (CMenuPanel), its column of rows
// (captions with a value, separators, sliders) and the page's text buttons
// (CMenuListPage, CMenuRow, CMenuSlider, CPageButton).
#pragma once
#include <cstdint>

#include "core/array.h"
#include "gui/page.h"

class CFont;
class CMenuListPage;

// Pixels per second of scrolling while the pointer rests on the track's top or bottom.
#define MENUPANEL_EDGE_SPEED 600.0f

class CMenuPanel : public CGuiPage {
public:
    int32_t header = 0; // pixels reserved at the top of the view
    int32_t trackTop = 0, trackBottom = 0, trackHeight = 0;
    int32_t viewHeight20 = 0; // the span a scroll-bar drag maps over
    int32_t viewHeight = 0;
    int32_t ensureRequested = 0, ensureY = 0, ensureHeight = 0;
    uint32_t scrollBarShown = 0;
    int32_t thumbSize = 0;
    int32_t contentHeight = 0;
    int32_t thumbPos = 0;
    int32_t scroll = 0; // drawn offset; negative while the content is centred
    float smoothScroll = 0.0f, targetScroll = 0.0f;
    uint32_t dragging = 0;

    void Open() override;
    void Layout() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    virtual void PanelHook() {}
    // Right button or Escape.
    virtual void OnBack();

    void EnsureVisible(int32_t y, int32_t height);
    void UpdateScroll();
    void ResetScroll();
};

class CMenuRow {
public:
    uint32_t type = 0; // 0 a caption that never highlights; 1 a slider; others selectable
    CMenuListPage* page = nullptr;
    char label[256] = {}; // "_" or "=" makes the row a separator line
    char value[64] = {};
    int32_t height = 0;
    int32_t align = 0; // font alignment of the label
    uint32_t colour = 0xFFFFFFFF;

    CMenuRow() = default;
    virtual ~CMenuRow() = default;
    virtual void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom, int highlighted);
    virtual void OnMouse(uint32_t msg, int32_t x, int32_t y);

    void Init(CMenuListPage* owner, int index, const char* text, uint32_t rowType,
              int32_t alignment, uint32_t argb);
    void SetLabel(const char* text);
    void SetValue(const char* text);
    const char* GetValue() const { return value; }
    const char* GetLabel() const { return label; }
};

class CMenuSlider : public CMenuRow {
public:
    float sliderValue = 0.0f; // 0..1
    float knobFraction = 0.0f;
    float step = 0.0f;    // 0 or below: no snapping
    int32_t barStart = 0; // from the row's left edge
    int32_t barEnd = 0;   // set when drawn
    int32_t barWidth = 0;

    void Init(CMenuListPage* owner, int index, const char* text, int32_t width, float initialValue,
              float snapStep, float knob, int32_t alignment);
    void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom, int highlighted) override;
    void OnMouse(uint32_t msg, int32_t x, int32_t y) override;
    // The value a pointer at x (relative to the row) asks for: the knob's centre follows it.
    float ValueAt(int32_t x) const;
};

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

// The value as valueMode 1 draws it: while label and value are wider than the row, the
// value's first character gives way to "...", then the character after "..." goes, and
// the shortening stops at "..." alone.
void MenuRow_ShortenValue(CFont* font, const char* label, const char* value, int32_t rowWidth,
                          char* out, size_t outSize);
