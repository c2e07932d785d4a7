// The options page (display mode, full screen, detail, mirror, mouse, cursor, external
// controller, volumes, automatic sync; every change takes effect at once) and the
// display-mode page that lists the screen sizes of the display.
#pragma once

#include "core/array.h"
#include "gui/menulistpage.h"
#include "gui/menurow.h"

#include <cstdint>

#define OPTIONS_ROWS 18
#define DISPLAY_MODE_MAX_SIZES 255 // rows of sizes; "<back>" comes after them

// The optional and active rows, by meaning.
enum {
    OPT_DISPLAY_MODE,
    OPT_FULLSCREEN,
    OPT_DETAIL,
    OPT_MIRROR,
    OPT_SENSITIVITY,
    OPT_INVERT,
    OPT_CURSOR,
    OPT_EXTERNAL,
    OPT_MUSIC,
    OPT_SOUND,
    OPT_AUTOSYNC,
    OPT_KINDS
};

class COptionsPage : public CMenuListPage {
public:
    CMenuRow optionRows[19];
    CMenuSlider detailSlider, sensitivitySlider, musicSlider, soundSlider;
    int rowOf[OPT_KINDS] = {}; // -1 when the row is absent

    void Open() override;
    void Draw() override;
    int OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) override;
    void OnSliderChanged(CMenuRow* row) override;
    void OnBack() override;

    void UpdateValues();
    // The meaning of a row, or -1.
    int KindOfRow(int row) const;
    // What a press on the row of that meaning does (the row's own handling aside).
    void Press(int kind);
};

// The detail's text: "Low" below 0.3, "High" from 0.6 on, else "Medium".
const char* OptionsPage_DetailText(float detail);
// The next entry of the controller cycle: none (-1), then every table entry in order,
// available or not, then none again.
int OptionsPage_NextController(int selected, int count);

struct SScreenSize {
    uint32_t width, height, bits;
    int modeIndex;
};

// Adds an adapter mode to the size list: a new size is appended; a listed size takes the
// mode when it has more bits per pixel. The list holds at most DISPLAY_MODE_MAX_SIZES.
void DisplayModePage_AddMode(CArray<SScreenSize>* sizes, uint32_t width, uint32_t height,
                             uint32_t bits, int modeIndex);

class CDisplayModePage : public CMenuListPage {
public:
    CMenuRow modeRows[DISPLAY_MODE_MAX_SIZES + 1];
    CArray<SScreenSize> sizes{16};

    void Open() override;
    void PanelHook() override { BuildList(); }
    void OnBack() override;
    int OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) override;
    void DrawRow(int32_t x, int32_t y, int row, int highlighted) override;

    void BuildList();
    // Rows from the size list as it stands (the marked one is the settings' size).
    void BuildRows();
};

extern COptionsPage gOptionsPage;
extern CDisplayModePage gDisplayModePage;
