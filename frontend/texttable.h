// The texts of the menus, pages, tooltips and the game HUD: one table of numbered
// entries in the Windows-1252 code page. Code names an entry by its row (UiText(103) is
// "Play"); the stored number only mirrors the row.
//
// Texts may hold line breaks, tabs (a font draws a tab as four spaces) and, in the rows
// used as printf formats, "%i". Tooltips are drawn literally, so a tooltip text holds a
// percent sign as it is shown.
#pragma once

#include <cstdint>

#define UI_TEXT_COUNT 197
#define UI_TEXT_SIZE 184

struct SUiText {
    uint32_t number;
    char text[UI_TEXT_SIZE];
};

extern const SUiText gUiTexts[UI_TEXT_COUNT];

// The text of a row; "" for a row outside the table.
const char* UiText(int row);
