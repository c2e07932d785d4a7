// The vertex layouts the game draws with, each with its flexible vertex format. All are
// 32 bytes, so one stride serves every buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Every mesh vertex: position, normal, one set of texture coordinates.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
#define MESHVERTEX_FVF (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1) // 0x112
static_assert(sizeof(MeshVertex) == 32, "MeshVertex layout");

// Pre-transformed vertex of all 2D drawing (sprites, image strips, fonts, window frames).
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};
#define SCREENVERTEX_FVF (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1) // 0x1C4
static_assert(sizeof(ScreenVertex) == 32, "ScreenVertex layout");
static_assert(offsetof(ScreenVertex, diffuse) == 16, "ScreenVertex layout");

// The table quad: a world-space position with one blend weight (always 0) so that the
// vertex has the same 32 bytes as the others.
struct TableQuadVertex {
    float x, y, z;
    float blendWeight;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};
#define TABLEQUADVERTEX_FVF (D3DFVF_XYZB1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1) // 0x1C6
static_assert(sizeof(TableQuadVertex) == 32, "TableQuadVertex layout");

#define VERTEX_STRIDE 32
