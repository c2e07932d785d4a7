// The rows of a list page: a caption with an optional value on the right, a separator
// line ("_" or "="), or a slider. Rows are not windows: the page draws them and passes
// them the mouse.
#pragma once
#include <cstddef>
#include <cstdint>

class CFont;
class CMenuListPage;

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

// The value as valueMode 1 draws it: while label and value are wider than the row, the
// value's first character gives way to "...", then the character after "..." goes, and
// the shortening stops at "..." alone.
void MenuRow_ShortenValue(CFont* font, const char* label, const char* value, int32_t rowWidth,
                          char* out, size_t outSize);
