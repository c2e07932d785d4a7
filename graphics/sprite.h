// The sprite module: one screen-space quad at a time (a texture at its own size, stretched
// over a rectangle, turned about a centre, or a solid rectangle), written into one small
// vertex buffer of pre-transformed ScreenVertex and drawn as a triangle strip with the
// depth test off. Blending is whatever the 2D drawing setup applied before.
//
// The buffer lives in the default pool: the main glue makes it at every device restore
// (Sprite_Create) and frees it at every invalidation (Sprite_Release). While there is no
// buffer, and for a texture that is null or has no device texture, the draws do nothing.
#pragma once

#include "core/vec3.h"
#include "graphics/vertices.h"
#include "platform/d3d8/d3d8.h"

class Texture;

#define SPRITE_VB_VERTICES 40 // the buffer's size; a draw writes the first 4

extern IDirect3DVertexBuffer8* gSpriteVB; // null while there is none
// Vertex colours of textured sprites and of image-strip frames (white and black after
// Sprite_Create). The table quads take gSpriteSpecular too.
extern D3DCOLOR gSpriteDiffuse;
extern D3DCOLOR gSpriteSpecular;
// 1: sprite coordinates are on a 640 x 480 virtual screen, scaled by the view's width / 640
// on both axes and moved to the view's origin (gViewRect). Nothing switches it on;
// Sprite_Create clears it.
extern int gSpriteVirtualScreen;

// Makes gSpriteVB (40 vertices, no usage flags, default pool), puts back the colours and
// clears the virtual screen. E_FAIL when there is no device or it refuses the buffer.
HRESULT Sprite_Create();
void Sprite_Release();
void Sprite_SetColors(D3DCOLOR diffuse, D3DCOLOR specular);

// The texture at its image size (the size it was loaded with, before the device's
// power-of-two or size cap) with its top-left corner at (x, y).
void Sprite_Draw(Texture* texture, float x, float y);
// The texture stretched over (x, y)-(x + w, y + h).
void Sprite_DrawStretched(Texture* texture, float x, float y, float w, float h);
// A square centred at (x, y) with its corners radius away, turned by angle radians
// counter-clockwise on screen; at angle 0 it stands upright.
void Sprite_DrawRotated(Texture* texture, float x, float y, float radius, float angle);
// A solid rectangle without texture.
void Sprite_FillRect(float x, float y, float w, float h, D3DCOLOR argb);

void Sprite_SetVertex(ScreenVertex* vertex, const Vec3& position, float rhw, D3DCOLOR diffuse,
                      D3DCOLOR specular, float u, float v);
