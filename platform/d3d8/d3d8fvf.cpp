/*
 * Walks the format bits in the order the components lie in a vertex, keeping a running size that
 * becomes the offset of each component found. The second function is independent of the first and
 * turns a primitive count into a vertex count.
 */
#include "platform/d3d8/d3d8fvf.h"

#include <cstring>

bool D3D8_DecodeVertexFormat(DWORD fvf, SD3D8VertexLayout* layout) {
    std::memset(layout, 0, sizeof(*layout));
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == 0)
        return false;
    if (position == D3DFVF_XYZRHW) {
        layout->pretransformed = true;
        layout->size = 16;
    } else {
        // D3DFVF_XYZ (2) and the blended positions XYZB1..XYZB5 (6, 8, ..., 14): three
        // floats and one float per weight.
        layout->size = 12 + 4 * (position == D3DFVF_XYZ ? 0 : (position - 4) / 2);
    }
    // The order of these tests is the order in memory: XYZ, a normal and one two-float set give
    // normal 12, texture 24, size 32.
    if (fvf & D3DFVF_NORMAL) {
        layout->normal = layout->size;
        layout->size += 12;
    }
    // The point size takes its room but no offset is recorded for it.
    if (fvf & D3DFVF_PSIZE)
        layout->size += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = layout->size;
        layout->size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout->specular = layout->size;
        layout->size += 4;
    }
    layout->textureCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Checked before the loop because the arrays hold eight entries.
    if (layout->textureCount > 8)
        return false;
    for (UINT i = 0; i < layout->textureCount; ++i) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static const UINT kSizes[4] = {2, 3, 4, 1};
        layout->textureSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout->texture[i] = layout->size;
        layout->size += 4 * layout->textureSize[i];
    }
    return true;
}

UINT D3D8_VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    // After the first triangle each vertex adds one: 10 triangles take 12 vertices, against 30 as
    // a list.
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}
