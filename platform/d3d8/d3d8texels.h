// Internal to the platform layer: texels of the texture formats the devices offer, turned
// into the BGRA bytes the OpenGL device uploads (B, G, R, A in memory: the little-endian
// A8R8G8B8 value). Narrow fields widen by repeating their bits, as hardware samples them;
// formats without alpha read opaque; A8 reads black, L8 and A8L8 grey.
#pragma once

#include "platform/d3d8/d3d8.h"

// Converts count texels of one row; false for a format the devices do not offer.
bool D3D8_TexelsToBgra(D3DFORMAT format, const BYTE* texels, UINT count, BYTE* bgra);
