// The line batch: an outline gathered point by point in screen space and drawn as one
// thin textured band (the walls' outlines in the editor). Begin, one Add per outline
// point, Flush.
//
// The points come from level-file numbers, so the batch is bounded: it holds at most
// LINEBATCH_MAX_POINTS points, the closing copy of a closed outline included; points added
// beyond that are dropped, and a closed outline that fills the batch gives up its last
// point for the closing copy.
#pragma once

#include "platform/d3d8/d3d8.h"

class Texture;

#define LINEBATCH_MAX_POINTS 500
#define LINEBATCH_BAND_WIDTH 2.2f // pixels

// "Tmap/line.tga": the profile across the band (application-wide resources). Null: the
// band is drawn untextured.
extern Texture* gLineTexture;
void LineBatch_LoadTexture();
void LineBatch_ReleaseTexture();

// Empties the batch.
void LineBatch_Begin();
// The point through gMatCurrent and ProjectToScreen, appended with its colour.
void LineBatch_Add(float x, float y, float z, D3DCOLOR colour);
// Draws the batch as one band, joined back to its first point when closed. The batch is
// kept: Begin empties it.
void LineBatch_Flush(int closed);
// Points in the batch now.
int LineBatch_Count();

// One band segment between two screen points, outside the batch (which it leaves alone).
void LineBatch_DrawSegment(float x1, float y1, float x2, float y2, D3DCOLOR colour);
