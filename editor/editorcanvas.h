// How the editor draws the level objects' outlines and handles: the canvas the objects
// draw on (world/objectcanvas.h) over the line batch, 3D lines and sprites, and the four
// handle icons.
#pragma once

#include "core/vec3.h"
#include "gamescreen/outlinecanvas.h"

class Texture;

// "tmap/iconMove.tga", "tmap/iconMoveSh.tga", "tmap/iconScalar.tga",
// "tmap/iconScalarSh.tga": a missing icon draws nothing.
extern Texture* gIconMove;
extern Texture* gIconMoveShadow;
extern Texture* gIconScale;
extern Texture* gIconScaleShadow;
void Editor_LoadIcons();
void Editor_ReleaseIcons();

// The icons at a table point's place on the screen, over their shadows 3 pixels right
// and below; 32 x 32 pixels. The scale icon is turned by the angle.
void Editor_DrawMoveIcon(Vec3 point);
void Editor_DrawScaleIcon(Vec3 point, float angle);

// The canvas of the edit view: the game screen's outlines plus the handles with their
// icons and labels. The editor installs it for its edit frame only, so the game screen
// (the play-test too) draws the level as the game does.
class CEditorCanvas : public COutlineCanvas {
public:
    void Handle(const CHandle& handle) override;
};
CObjectCanvas* Editor_Canvas();
