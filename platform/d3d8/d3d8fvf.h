// Internal to the platform layer: the byte layout of a flexible vertex format and the
// vertex counts of primitives, shared by the argument checks of both devices and the
// OpenGL device's vertex reader.
#pragma once

#include "platform/d3d8/d3d8.h"

struct SD3D8VertexLayout {
    bool pretransformed; // D3DFVF_XYZRHW: x, y in pixels, z 0..1, then 1/w
    // Byte offsets; 0 means absent (the position always comes first).
    UINT normal, diffuse, specular;
    UINT textureCount;
    UINT texture[8];
    UINT textureSize[8]; // floats per coordinate set
    UINT size;
};

// false for formats without a position or with more than eight coordinate sets. Blend
// weights (D3DFVF_XYZB1 ...) take their room and are ignored, as with vertex blending off.
bool D3D8_DecodeVertexFormat(DWORD fvf, SD3D8VertexLayout* layout);

// The vertices that primitiveCount primitives of a type take, 0 for an unknown type.
UINT D3D8_VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);
