// The GUI skin: the two skin atlases cut into named frames, the small pictures the menus
// show, the menu chrome around the page area, and the bars of sliders and scroll bars.
#pragma once
#include <cstdint>

#include "graphics/imagestrip.h"
#include "gui/wnd.h"

class Texture;

extern Texture* gSkinAtlas1; // "tmap/GUIbk.tga"
extern Texture* gSkinAtlas2; // "tmap/GUIbk2.tga"
extern Texture* gTexRecordsIcon;
extern Texture* gTexLogo;
extern Texture* gTexSmallLogo;
extern Texture* gTexFolder;
extern Texture* gTexFolderBack;
extern Texture* gTexNetSync;

extern CImageStrip gSkinButton; // 3 frames: normal, hover, pressed
extern CImageStrip gSkinButtonFrame;
extern CImageStrip gSkinPageScrollTrack;
extern CImageStrip gSkinPageScrollThumb;
extern CImageStrip gSkinBarTrack;
extern CImageStrip gSkinBarKnob;
extern CImageStrip gSkinBarFill;
extern CImageStrip gSkinColumnLine;
extern CImageStrip gSkinRowLine;
extern CImageStrip gSkinRowBack;
extern CImageStrip gSkinRowBackAlt;
extern CImageStrip gSkinPanel;
extern CImageStrip gSkinTab;
extern CImageStrip gSkinTabAlt;
extern CImageStrip gSkinRowBar;
extern CImageStrip gSkinTooltip;
extern CImageStrip gSkinTooltipArrowDown;
extern CImageStrip gSkinTooltipArrowUp;
extern CImageStrip gSkinBrowserMark;
extern CImageStrip gSkinPageButtonMark;
extern CImageStrip gSkinTimelineBar;
extern CImageStrip gSkinTimelineTick;
extern CImageStrip gSkinTimelineKnob;
extern CImageStrip gSkinTimelineMarker;
extern CImageStrip gSkinBox;
extern CImageStrip gSkinHudLeft;
extern CImageStrip gSkinHudRight;
extern CImageStrip gSkinMenuHeader;
extern CImageStrip gSkinTutorialEdge;
extern CImageStrip gSkinTutorialPanel;
extern CImageStrip gSkinTutorialIcon;

// The menu chrome's pieces (drawn at their own size) and one-texel strips (stretched over
// a span), in the order Gui_DrawFrame draws them: top band, second band, body, bottom.
#define SKIN_CHROME_FRAMES 19
extern CImageStrip gSkinChrome[SKIN_CHROME_FRAMES];

// Where a chrome frame sits on atlas 1 (texture pixels).
extern const SGuiRect kSkinChromeSource[SKIN_CHROME_FRAMES];

// 0 normal, 1 compact top (while a level plays).
extern int gGuiLayoutMode;

void Gui_LoadSkin();
void Gui_Shutdown();
// Cuts every frame from the atlases (also run by Gui_LoadSkin).
void Gui_DefineSkinFrames();
// Gives back the atlases and the GUI pictures (part of Gui_Shutdown).
void Gui_ReleaseSkinTextures();

void Gui_SetLayoutMode(int mode);
// The menu frame rectangle at the current gFrameOffset (a static each call refreshes).
const SGuiRect& Gui_GetFrameRect();
int32_t Gui_GetContentHeight();
void Gui_DrawFrame();
void Gui_BeginFrame();

// One chrome element as Gui_DrawFrame places it: index into gSkinChrome, the rectangle it
// covers on screen (pieces: their own size), and whether it is stretched.
struct SChromePlacement {
    int frame;
    float left, top, right, bottom;
    int stretched;
};
// The 19 placements for a frame rectangle.
void Gui_ChromePlacements(const SGuiRect& frame, SChromePlacement* out);

void Gui_DrawSliderBar(int32_t x, int32_t y, int32_t width, int32_t height, float value,
                       float knobFraction);
void Gui_DrawScrollBar(int32_t x, int32_t y, int32_t width, int32_t height, float position,
                       float thumbFraction);
// The knob's and thumb's placement, shared by the drawing and the tests.
void Gui_SliderKnob(int32_t x, int32_t width, float value, float knobFraction, int32_t* left,
                    int32_t* knobWidth);
void Gui_ScrollThumb(int32_t y, int32_t height, float position, float thumbFraction, int32_t* top,
                     int32_t* thumbHeight);
// The scroll position that puts the thumb's centre under the pointer; 0 when nothing can
// scroll (everything visible, or a thumb that fills the track).
int32_t Gui_ScrollFromMouse(int32_t trackStart, int32_t trackEnd, int32_t pointer, int32_t total,
                            int32_t visible, int32_t minThumb);
