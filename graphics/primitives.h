// The small drawing toolkit under the game screen, the GUI and the editor: arc and angle
// geometry, texture coordinates of table and wall vertices, projection to the screen,
// textured quads lying on the table, screen-facing billboards, 2D lines, crosses and
// rectangles, 3D lines and the depth passes of the game screen. Every draw sets the
// device state it needs; colours are ARGB. Outlines drawn as bands are in
// graphics/linebatch.h.
#pragma once

#include "core/vec3.h"
#include "graphics/vertices.h"
#include "platform/d3d8/d3d8.h"

class Texture;

// The most segments ArcSegmentCount gives. A real arc needs far fewer (a full circle at
// the finest detail takes about 55); the bound keeps a broken level number from building
// a mesh or an outline of millions of points.
#define ARC_SEGMENTS_MAX 1000

// Height added to generated table geometry (SetDepthPass puts it back to 0).
extern float gHeightOffset;

struct SPolar {
    float length;
    float angle;
};

struct SRect2D {
    int left, top, right, bottom;
};

// Geometry.
// Segments of an arc of radius r over angle a (radians), finer for larger radii and at
// finer mesh detail (gMeshStep). Always 1..ARC_SEGMENTS_MAX: a radius or angle that is
// zero, negative or no number gives 1, as does a radius that leaves no step to divide by.
int ArcSegmentCount(float r, float a);
// out = centre + (r cos angle, r sin angle, 0)
void ArcPoint(Vec3* out, const Vec3* centre, float r, float angle);
// The vector from p1 to p2 as length and angle (atan2 of y over x).
void ToPolar(SPolar* out, const Vec3* p1, const Vec3* p2);
float AngleOf(Vec3 p1, Vec3 p2);
float DegToRad(float angle);
float RadToDeg(float angle);
// (floor(x + 0.5), floor(y + 0.5), z)
void RoundPointXY(Vec3* out, Vec3 p);
MeshVertex* MakeVertex(MeshVertex* out, float x, float y, float z, float nx, float ny, float nz,
                       float u, float v);
// The board (-5..5) onto the table texture (0..1, v growing downwards).
void SetTableUV(MeshVertex* vertex);
// The table mapping widened by 1.1 about the centre and shifted with the height, so that
// the wall sides pick up the texture around their foot.
void SetWallUV(MeshVertex* vertex);
// p through gMatViewProj to screen pixels (x, y) and depth z. A point at or beyond the far
// plane, or one the projection cannot place (no finite result), gives (0, 0, 0).
void ProjectToScreen(Vec3* out, Vec3 p);
// The same, telling whether the point has a place on the screen (1) or not (0).
int ProjectToScreenIfVisible(Vec3* out, Vec3 p);

// Quads on the table, drawn through gQuadVB with the world transform gMatCurrent and the
// specular colour gSpriteSpecular. A null texture draws untextured.
// A square of half size h about (x, y) at height z + zOffset; culling off during the draw.
void DrawFlatQuad(float x, float y, float z, float halfSize, Texture* texture, D3DCOLOR diffuse,
                  float zOffset);
// A square whose corners lie size / 0.7 from (x, y), turned by angle; lighting and
// culling off during the draw, then culling clockwise and lighting on.
void DrawRotatedQuad(float x, float y, float z, float size, Texture* texture, float angle,
                     D3DCOLOR diffuse, float zOffset);

// Screen-facing squares at a world point, sized as a world square of side `size` would
// appear there. Nothing without a texture or when the point projects at or beyond the far
// plane.
void DrawBillboard(Texture* texture, Vec3 point, float size, D3DCOLOR diffuse, D3DCOLOR specular);
// The same square with the picture turned by angle inside it (clamped addressing).
void DrawRotatedBillboard(Texture* texture, Vec3 point, float size, float angle, D3DCOLOR diffuse,
                          D3DCOLOR specular);
// Sprite_DrawRotated at the pixel centre nearest (x, y); `unused` is ignored.
void Sprite_DrawRotatedSnapped(Texture* texture, float x, float y, float unused, float radius,
                               float angle);

// Untextured screen-space drawing.
void DrawLine2D(float x1, float y1, float x2, float y2, D3DCOLOR colour);
// A plus sign of arm 2 pixels.
void DrawCross2D(float x, float y, D3DCOLOR colour);
// DrawCross2D at a world point's place on the screen.
void DrawCross3D(Vec3 point, D3DCOLOR colour);
void DrawRect2D(const SRect2D* rect, D3DCOLOR colour);

// A world-space line from p1 (colour1) to p2 (colour2; 1 means colour1), untextured and
// unlit, with the world transform gMatCurrent. While the band-view key is held (A) it is
// drawn as one outline band of colour1 instead.
void DrawWorldLine(Vec3 p1, Vec3 p2, D3DCOLOR colour1, D3DCOLOR colour2);
// Graphics sits below the input object, so the key comes through a hook: the glue hands
// in a query by DirectInput scan code (CInput::IsKeyDown). Without one no key is held.
typedef int (*PrimitivesKeyQuery)(int scanCode);
void Primitives_SetKeyQuery(PrimitivesKeyQuery query);
PrimitivesKeyQuery Primitives_GetKeyQuery();
#define PRIMITIVES_BAND_VIEW_KEY 0x1E // DIK_A

// The depth and colour-write states of the game screen's passes; gHeightOffset = 0.
//   0 normal drawing, 1 the board surface: depth test and writes on, colour on
//   2 decals on the board: depth test and writes off, colour on
//   3 marking the stencil only: depth test, depth writes and colour writes off
// Any other pass is drawn as pass 0.
void SetDepthPass(int pass);
