/*
 * Draws handles as screen-space icons with optional labels and keeps the four icon textures they
 * need. CEditorCanvas::Handle picks the colour and icon, the icon functions project the table
 * point and draw shadow and icon, and the label follows below. Sprite and font settings are shared
 * with other drawing, so Handle puts them back to white and left-aligned.
 */
#include "editor/editorcanvas.h"

#include "graphics/font.h"
#include "graphics/linebatch.h"
#include "graphics/primitives.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "world/levelobject.h"

namespace {

// A 32 x 32 icon: its corners sqrt(512) from the centre.
const float kIconRadius = 22.627417f;
const float kShadowOffset = 3.0f;
const float kLabelDrop = 6.0f;
const uint32_t kSelectedHandle = 0xFFFFFFFFu;
const uint32_t kHandle = 0xFFC0C0C0u;

CEditorCanvas gEditorCanvas;

void LoadIcon(Texture** icon, const char* name) {
    // Loads only into an empty slot, so a repeated call does not load a texture twice.
    if (!*icon)
        *icon = LoadTexture(name);
}

void ReleaseIcon(Texture** icon) {
    if (*icon)
        ReleaseTexture(*icon);
    *icon = nullptr;
}

void DrawIcon(Texture* icon, Texture* shadow, Vec3 point, float angle) {
    Vec3 screen;
    ProjectToScreen(&screen, point);
    // The shadow goes first so that the icon covers it; either texture may be null without
    // stopping the other.
    if (shadow)
        Sprite_DrawRotatedSnapped(shadow, screen.x + kShadowOffset, screen.y + kShadowOffset, 0.0f,
                                  kIconRadius, angle);
    if (icon)
        Sprite_DrawRotatedSnapped(icon, screen.x, screen.y, 0.0f, kIconRadius, angle);
}

} // namespace

Texture* gIconMove = nullptr;
Texture* gIconMoveShadow = nullptr;
Texture* gIconScale = nullptr;
Texture* gIconScaleShadow = nullptr;

void Editor_LoadIcons() {
    LoadIcon(&gIconMove, "tmap/iconMove.tga");
    LoadIcon(&gIconMoveShadow, "tmap/iconMoveSh.tga");
    LoadIcon(&gIconScale, "tmap/iconScalar.tga");
    LoadIcon(&gIconScaleShadow, "tmap/iconScalarSh.tga");
}

void Editor_ReleaseIcons() {
    ReleaseIcon(&gIconMove);
    ReleaseIcon(&gIconMoveShadow);
    ReleaseIcon(&gIconScale);
    ReleaseIcon(&gIconScaleShadow);
}

void Editor_DrawMoveIcon(Vec3 point) {
    DrawIcon(gIconMove, gIconMoveShadow, point, 0.0f);
}

void Editor_DrawScaleIcon(Vec3 point, float angle) {
    DrawIcon(gIconScale, gIconScaleShadow, point, angle);
}

void CEditorCanvas::Handle(const CHandle& handle) {
    const uint32_t colour = handle.selected ? kSelectedHandle : kHandle;
    // The tint holds for the shadow too, as both are drawn before the colours are reset.
    Sprite_SetColors(colour, 0xFF000000u);
    if (handle.isScale)
        Editor_DrawScaleIcon(handle.pos, handle.angle);
    else
        Editor_DrawMoveIcon(handle.pos);
    Sprite_SetColors(0xFFFFFFFFu, 0xFF000000u);
    // An unnamed handle ends here, after the sprite colours are already back to white.
    if (!handle.name[0])
        return;
    Vec3 screen, pixel;
    ProjectToScreen(&screen, handle.pos);
    // Rounding the projected point puts the label on whole pixels; the drop of 6 keeps it there.
    RoundPointXY(&pixel, screen);
    gDebugFont.SetAlign(FONT_ALIGN_CENTRE);
    gDebugFont.SetColor(colour);
    gDebugFont.DrawText(handle.name, pixel.x, pixel.y + kLabelDrop, 0);
    gDebugFont.SetColor(0xFFFFFFFFu);
    gDebugFont.SetAlign(FONT_ALIGN_LEFT);
}

// The canvas is a static object of this module, so callers must not delete it.
CObjectCanvas* Editor_Canvas() {
    return &gEditorCanvas;
}
