// The skin atlases and their frames, the menu chrome and the bars.
#include "gui/skin.h"

#include <algorithm>
#include <cmath>

#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/page.h"
#include "gui/wndmgr.h"

Texture* gSkinAtlas1 = nullptr;
Texture* gSkinAtlas2 = nullptr;
Texture* gTexRecordsIcon = nullptr;
Texture* gTexLogo = nullptr;
Texture* gTexSmallLogo = nullptr;
Texture* gTexFolder = nullptr;
Texture* gTexFolderBack = nullptr;
Texture* gTexNetSync = nullptr;

CImageStrip gSkinButton, gSkinButtonFrame, gSkinPageScrollTrack, gSkinPageScrollThumb,
    gSkinBarTrack, gSkinBarKnob, gSkinBarFill, gSkinColumnLine, gSkinRowLine, gSkinRowBack,
    gSkinRowBackAlt, gSkinPanel, gSkinTab, gSkinTabAlt, gSkinRowBar, gSkinTooltip,
    gSkinTooltipArrowDown, gSkinTooltipArrowUp, gSkinBrowserMark, gSkinPageButtonMark,
    gSkinTimelineBar, gSkinTimelineTick, gSkinTimelineKnob, gSkinTimelineMarker, gSkinBox,
    gSkinHudLeft, gSkinHudRight, gSkinMenuHeader, gSkinTutorialEdge, gSkinTutorialPanel,
    gSkinTutorialIcon;
CImageStrip gSkinChrome[SKIN_CHROME_FRAMES];

int gGuiLayoutMode = 0;

// Columns 0-34 (left edge), 34-114 (inner part), 114-148 (right edge); rows 0-84 (top band,
// cut at 78 and 140 instead), 84-126, the body row 126 and 126-230 (bottom band).
const SGuiRect kSkinChromeSource[SKIN_CHROME_FRAMES] = {
    {0, 0, 78, 84},       {78, 0, 79, 84},      {78, 0, 140, 84},     {140, 0, 141, 84},
    {0, 84, 34, 126},     {34, 84, 35, 126},    {34, 84, 114, 126},   {114, 84, 115, 126},
    {114, 84, 148, 126},  {0, 126, 34, 127},    {34, 126, 35, 127},   {34, 126, 114, 127},
    {114, 126, 115, 127}, {114, 126, 148, 127}, {0, 126, 34, 230},    {34, 126, 35, 230},
    {34, 126, 114, 230},  {114, 126, 115, 230}, {114, 126, 148, 230},
};

namespace {

// One cut from an atlas. The four positions are measured from the rectangle's left and top, not
// from the opposite edges: gSkinRowBack is 32 wide with 9 and 28, which as border widths would add
// up to more than the piece.
struct SSkinFrameDef {
    CImageStrip* strip;
    int atlas;
    RECT rect;
    int frames;
    int stretched; // the four positions below are used
    int32_t left, right, top, bottom;
};

const SSkinFrameDef kSkinFrames[] = {
    {&gSkinButton, 1, {160, 0, 212, 52}, 3, 1, 21, 21, 21, 21},
    {&gSkinButtonFrame, 1, {160, 156, 220, 204}, 1, 1, 30, 30, 0, 48},
    {&gSkinPageScrollTrack, 1, {226, 100, 256, 180}, 1, 1, 0, 0, 40, 40},
    {&gSkinPageScrollThumb, 1, {226, 180, 256, 244}, 1, 1, 0, 0, 32, 32},
    {&gSkinBarTrack, 1, {0, 230, 28, 256}, 1, 1, 14, 14, 13, 13},
    {&gSkinBarKnob, 1, {28, 230, 48, 256}, 1, 1, 10, 10, 13, 13},
    {&gSkinBarFill, 1, {70, 230, 88, 248}, 1, 1, 9, 9, 9, 9},
    {&gSkinColumnLine, 1, {50, 230, 54, 246}, 1, 1, 0, 0, 8, 8},
    {&gSkinRowLine, 1, {54, 230, 70, 234}, 1, 1, 8, 8, 0, 0},
    {&gSkinRowBack, 1, {148, 204, 180, 256}, 1, 1, 9, 28, 2, 44},
    {&gSkinRowBackAlt, 1, {180, 204, 212, 256}, 1, 1, 9, 28, 2, 44},
    {&gSkinPanel, 2, {0, 0, 72, 72}, 1, 1, 33, 33, 33, 33},
    {&gSkinTab, 2, {72, 16, 136, 66}, 1, 1, 32, 32, 32, 32},
    {&gSkinTabAlt, 2, {136, 16, 200, 66}, 1, 1, 32, 32, 32, 32},
    {&gSkinRowBar, 2, {200, 16, 232, 48}, 1, 1, 16, 16, 0, 0},
    {&gSkinTooltip, 2, {148, 66, 180, 98}, 1, 1, 16, 16, 16, 16},
    {&gSkinTooltipArrowDown, 2, {180, 66, 212, 98}, 1, 0, 0, 0, 0, 0},
    {&gSkinTooltipArrowUp, 2, {212, 66, 244, 98}, 1, 0, 0, 0, 0, 0},
    {&gSkinBrowserMark, 2, {176, 98, 204, 126}, 1, 0, 0, 0, 0, 0},
    {&gSkinPageButtonMark, 2, {204, 98, 226, 126}, 1, 0, 0, 0, 0, 0},
    {&gSkinTimelineBar, 2, {72, 0, 104, 16}, 1, 1, 16, 16, 8, 8},
    {&gSkinTimelineTick, 2, {104, 0, 107, 10}, 1, 0, 0, 0, 0, 0},
    {&gSkinTimelineKnob, 2, {107, 0, 115, 10}, 1, 1, 4, 4, 5, 5},
    {&gSkinTimelineMarker, 2, {115, 0, 150, 15}, 1, 0, 0, 0, 0, 0},
    {&gSkinBox, 2, {32, 72, 116, 130}, 1, 1, 42, 42, 27, 27},
    {&gSkinHudLeft, 2, {74, 72, 116, 130}, 1, 1, 1, 1, 0, 0},
    {&gSkinHudRight, 2, {32, 72, 74, 130}, 1, 1, 41, 41, 0, 0},
    {&gSkinMenuHeader, 2, {116, 66, 148, 139}, 1, 1, 31, 31, 0, 0},
    {&gSkinTutorialEdge, 2, {0, 146, 16, 194}, 1, 1, 8, 8, 0, 0},
    {&gSkinTutorialPanel, 2, {16, 146, 196, 226}, 1, 0, 0, 0, 0, 0},
    {&gSkinTutorialIcon, 2, {200, 146, 228, 200}, 1, 0, 0, 0, 0, 0},
};

struct SNamedTexture {
    Texture** texture;
    const char* name;
};
// Holds the addresses of the globals, so that loading and releasing walk the same list; a picture
// added here is covered by both.
const SNamedTexture kGuiTextures[] = {
    {&gTexRecordsIcon, "tmap/GUIRecordsIcon.tga"}, {&gTexLogo, "tmap/tiltoraLogo.tga"},
    {&gTexSmallLogo, "tmap/smalldremvologo.tga"},  {&gTexFolder, "tmap/folder.tga"},
    {&gTexFolderBack, "tmap/folderBack.tga"},      {&gTexNetSync, "tmap/netsync.tga"},
};

SGuiRect gFrameRect = {};

int32_t Truncate(float value) {
    return static_cast<int32_t>(value);
}

} // namespace

// Has to run again whenever an atlas pointer changes. Gui_ReleaseSkinTextures also calls it with
// both atlases null, to take the old pointers out of the strips.
void Gui_DefineSkinFrames() {
    for (const SSkinFrameDef& def : kSkinFrames) {
        Texture* atlas = def.atlas == 1 ? gSkinAtlas1 : gSkinAtlas2;
        if (def.stretched)
            def.strip->SplitBorders(atlas, def.rect, def.left, def.right, def.top, def.bottom,
                                    def.frames, 1);
        else
            def.strip->Split(atlas, def.rect, def.frames, 1);
    }
    for (int i = 0; i < SKIN_CHROME_FRAMES; ++i) {
        const SGuiRect& s = kSkinChromeSource[i];
        const RECT r = {s.left, s.top, s.right, s.bottom};
        gSkinChrome[i].Split(gSkinAtlas1, r, 1, 1);
    }
}

void Gui_LoadSkin() {
    WndMgr_Init();
    // The atlases belong to the loading of the application-wide resources; a run that
    // starts the skin without them (tests, tools) loads them here.
    if (!gSkinAtlas1)
        gSkinAtlas1 = LoadTexture("tmap/GUIbk.tga");
    if (!gSkinAtlas2)
        gSkinAtlas2 = LoadTexture("tmap/GUIbk2.tga");
    for (const SNamedTexture& entry : kGuiTextures) {
        *entry.texture = LoadTexture(entry.name);
        Loading_Step();
    }
    Gui_DefineSkinFrames();
    Loading_Step();
}

void Gui_ReleaseSkinTextures() {
    ReleaseTexture(gSkinAtlas1);
    ReleaseTexture(gSkinAtlas2);
    gSkinAtlas1 = gSkinAtlas2 = nullptr;
    for (const SNamedTexture& entry : kGuiTextures) {
        ReleaseTexture(*entry.texture);
        *entry.texture = nullptr;
    }
    // The frames point at the atlases: cut them again from nothing.
    Gui_DefineSkinFrames();
}

void Gui_SetLayoutMode(int mode) {
    gGuiLayoutMode = mode;
}

// Slides the four edges outwards by d = offset^2 / 2. On a 1024 x 768 screen in mode 0, offset 0
// gives 256, 126, 990, 724 for left, top, right and bottom; offset 1 gives d = 0.5 and 128, 63,
// 1007, 746; GUI_FRAME_GONE gives 0, 0, 1024, 768. In mode 1 the top is 84 higher throughout.
const SGuiRect& Gui_GetFrameRect() {
    const float d = gFrameOffset * gFrameOffset * 0.5f;
    gFrameRect.left = 256 - Truncate(256.0f * d);
    gFrameRect.top = (gGuiLayoutMode == 1 ? 42 : 126) - Truncate(126.0f * d);
    gFrameRect.right = gScreenWidth - 34 + Truncate(34.0f * d);
    gFrameRect.bottom = gScreenHeight - 44 + Truncate(44.0f * d);
    return gFrameRect;
}

// Mode 1 gains the 84 pixels by which its frame top is higher: at a screen height of 768 this is
// 668 in mode 0 and 752 in mode 1.
int32_t Gui_GetContentHeight() {
    return gScreenHeight - 10 - (gGuiLayoutMode == 1 ? 6 : 90);
}

// Lays the chrome out around the page area f, with n as both the output slot and the index into
// kSkinChromeSource. The calls must therefore stay in the order of that table, and out needs room
// for SKIN_CHROME_FRAMES entries. The offsets come from the source sizes, so neighbours meet
// without a gap: the first piece is 78 wide and runs from l - 256 to l - 178, where the next strip
// begins.
void Gui_ChromePlacements(const SGuiRect& f, SChromePlacement* out) {
    const float l = static_cast<float>(f.left), t = static_cast<float>(f.top);
    const float r = static_cast<float>(f.right), b = static_cast<float>(f.bottom);
    int n = 0;
    auto at = [&](float x, float y) {
        const SGuiRect& s = kSkinChromeSource[n];
        out[n] = {n,
                  x,
                  y,
                  x + static_cast<float>(s.right - s.left),
                  y + static_cast<float>(s.bottom - s.top),
                  0};
        ++n;
    };
    auto over = [&](float x0, float y0, float x1, float y1) {
        out[n] = {n, x0, y0, x1, y1, 1};
        ++n;
    };
    // Top band.
    at(l - 256, t - 126);
    over(l - 178, t - 126, l + 76, t - 42);
    at(l + 76, t - 126);
    over(l + 138, t - 126, r + 34, t - 42);
    // Second band.
    at(l - 256, t - 42);
    // The left edge piece is 34 wide, hence l - 222; the inner piece is 80 wide and ends at l.
    over(l - 222, t - 42, l - 80, t);
    at(l - 80, t - 42);
    over(l, t - 42, r, t);
    at(r, t - 42);
    // Body.
    over(l - 256, t, l - 222, b - 60);
    // The body ends 60 above b because the bottom pieces are 104 high and have to end at b + 44,
    // the screen edge when the menu stands.
    over(l - 222, t, l - 80, b - 60);
    over(l - 80, t, l, b - 60);
    over(l, t, r, b - 60);
    over(r, t, r + 34, b - 60);
    // Bottom band.
    at(l - 256, b - 60);
    over(l - 222, b - 60, l - 80, b + 44);
    at(l - 80, b - 60);
    over(l, b - 60, r, b + 44);
    at(r, b - 60);
}

void Gui_DrawFrame() {
    // Copied, since Gui_GetFrameRect returns one static that the next call overwrites.
    const SGuiRect f = Gui_GetFrameRect();
    SChromePlacement placements[SKIN_CHROME_FRAMES];
    Gui_ChromePlacements(f, placements);
    for (const SChromePlacement& p : placements) {
        if (p.stretched)
            gSkinChrome[p.frame].DrawFrame(p.left, p.top, p.right, p.bottom, 0);
        else
            gSkinChrome[p.frame].DrawFrameAt(p.left, p.top, 0);
    }
    Sprite_Draw(gTexLogo, static_cast<float>(f.left - 204), static_cast<float>(f.top - 112));
    Sprite_Draw(gTexSmallLogo, static_cast<float>(f.left - 210), static_cast<float>(f.bottom - 14));
}

void Gui_BeginFrame() {
    App_Begin2D();
    Gui_DrawFrame();
}

void Gui_SliderKnob(int32_t x, int32_t width, float value, float knobFraction, int32_t* left,
                    int32_t* knobWidth) {
    *knobWidth = Truncate(std::max(static_cast<float>(width) * knobFraction, 26.0f));
    *left = x + Truncate(static_cast<float>(width - *knobWidth) * value);
}

// Like Gui_SliderKnob, but rounded to the nearest pixel: height 200 and thumbFraction 0.25 give a
// thumb of 50, and position 0.25 puts it at 37.5 + 0.5, that is y + 38.
void Gui_ScrollThumb(int32_t y, int32_t height, float position, float thumbFraction, int32_t* top,
                     int32_t* thumbHeight) {
    *thumbHeight = Truncate(std::max(static_cast<float>(height) * thumbFraction, 26.0f));
    *top = y + Truncate(static_cast<float>(height - *thumbHeight) * position + 0.5f);
}

void Gui_DrawSliderBar(int32_t x, int32_t y, int32_t width, int32_t height, float value,
                       float knobFraction) {
    // The bar is drawn 26 high whatever the height, centred in it: a height of 40 puts it 7 below
    // y.
    const float top = static_cast<float>(y + (height - 26) / 2);
    gSkinBarTrack.DrawFrame(static_cast<float>(x - 1), top, static_cast<float>(x + width + 1),
                            top + 26.0f, 0);
    int32_t knobLeft = 0, knobWidth = 0;
    Gui_SliderKnob(x, width, value, knobFraction, &knobLeft, &knobWidth);
    gSkinBarKnob.DrawFrame(static_cast<float>(knobLeft), top,
                           static_cast<float>(knobLeft + knobWidth), top + 26.0f, 0);
}

void Gui_DrawScrollBar(int32_t x, int32_t y, int32_t width, int32_t height, float position,
                       float thumbFraction) {
    gSkinBarTrack.DrawFrame(static_cast<float>(x), static_cast<float>(y - 1),
                            static_cast<float>(x + width), static_cast<float>(y + height + 1), 0);
    int32_t thumbTop = 0, thumbHeight = 0;
    Gui_ScrollThumb(y, height, position, thumbFraction, &thumbTop, &thumbHeight);
    gSkinBarKnob.DrawFrame(static_cast<float>(x + 1), static_cast<float>(thumbTop),
                           static_cast<float>(x + width - 1),
                           static_cast<float>(thumbTop + thumbHeight), 0);
}

// Undoes Gui_ScrollThumb for a pointer held at the thumb's middle. A track from 100 to 300 with 50
// items, 10 of them visible, has thumb 40, half 20, travel 160 and range 40, so pointer 200 gives
// 80 / 160 * 40 = 20. Pointers up to 120 give 0, and from 280 on they give 40.
int32_t Gui_ScrollFromMouse(int32_t trackStart, int32_t trackEnd, int32_t pointer, int32_t total,
                            int32_t visible, int32_t minThumb) {
    const int32_t track = trackEnd - trackStart;
    const int32_t range = total - visible;
    // The product is worked out in 64 bits because a large item count could overflow 32; a total
    // of 0 skips the division.
    int32_t thumb =
        total > 0 ? static_cast<int32_t>(static_cast<int64_t>(track) * visible / total) : 0;
    // minThumb has to match the minimum the drawing uses, 26 in Gui_ScrollThumb, or the thumb
    // would drift from the pointer.
    thumb = std::max(thumb, minThumb);
    const int32_t half = thumb / 2;
    // Built from 2 * half, not thumb, so that an odd thumb still leaves equal margins: thumb 27
    // has half 13, and pointers from start + 13 to end - 13 cover the range.
    const int32_t travel = track - 2 * half;
    // Comes before the division by travel, which may be zero here.
    if (range <= 0 || travel <= 0)
        return 0;
    const float position = static_cast<float>(pointer - trackStart - half) /
                               static_cast<float>(travel) * static_cast<float>(range) +
                           0.5f;
    return std::clamp(Truncate(position), 0, range);
}
