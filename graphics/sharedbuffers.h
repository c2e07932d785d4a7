// The application-wide geometry buffers that the 2D and quad drawing share: one table quad,
// and the 4 x 4 vertex grid of a nine-sliced frame (image strips, window frames) with its
// index buffer. They are made once, with the other common resources, when the loading
// screen starts, and released at shutdown.
#pragma once

#include "graphics/indexbuffer.h"
#include "graphics/vertexbuffer.h"

#define QUADVB_VERTICES 4   // TableQuadVertex, TABLEQUADVERTEX_FVF
#define FRAMEVB_VERTICES 16 // ScreenVertex, SCREENVERTEX_FVF: the 4 x 4 grid
#define FRAMEIB_INDICES 256 // 16-bit; a nine-sliced frame uses the first 54

// Null until SharedBuffers_Create and after SharedBuffers_Release.
extern VertexBuffer* gQuadVB;
extern VertexBuffer* gFrameVB;
extern IndexBuffer* gFrameIB;

// Makes the three buffers (managed pool, stride 32); buffers that already exist are kept.
// Like every resource made with new, they belong to the open load scope (the start-up
// scope): release them before it is freed. A buffer the device refuses is fatal, as for
// every buffer.
HRESULT SharedBuffers_Create();
// Releases and deletes the three buffers; the globals become null. Safe to call twice.
void SharedBuffers_Release();
