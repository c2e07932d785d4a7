// The tooltip box. Whoever wants a tooltip asks for it every frame (Gui_SetTooltip); it
// shows after 0.25 s of steady requests and hides in the first frame without one.
#pragma once
#include <cstdint>

#define TOOLTIP_TEXT_SIZE 1024

struct STooltip {
    uint32_t owner;
    char text[TOOLTIP_TEXT_SIZE];
    int32_t width, height, lines;
};

extern STooltip gTooltip;
extern int gTooltipRequested, gTooltipVisible, gTooltipMoved;
extern float gTooltipTime;
extern int32_t gTooltipX, gTooltipY;

// (-1, -1) as anchor means the pointer position; immediate shows it at once.
void Gui_SetTooltip(uint32_t owner, const char* text, int32_t x, int32_t y, int immediate);
void Tooltip_Update();
void Tooltip_Render();

// The box operations, also used on a box of their own (the tutorial hints).
void Tooltip_Clear(STooltip* box);
void Tooltip_SetText(STooltip* box, const char* text, uint32_t owner);
void Tooltip_Draw(const STooltip* box, int32_t x, int32_t y, float alpha);

// Where Tooltip_Draw puts a box: its span, the arrow's corner and the text's origin.
struct STooltipLayout {
    int32_t boxLeft, boxTop, boxRight, boxBottom;
    int32_t arrowX, arrowY;
    int above; // 1: the box stands above the anchor (arrow pointing down)
    int32_t textX, textY;
};
STooltipLayout Tooltip_Place(const STooltip* box, int32_t x, int32_t y);
