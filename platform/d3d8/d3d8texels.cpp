/*
 * Converts a row of texels, one at a time, from several Direct3D layouts into four bytes each. The
 * switch on the format picks where a texel's fields lie; 16-bit texels are assembled by Read16,
 * low byte first, then split and stretched by Widen, and Put stores the result. Nothing is kept
 * between calls, and a format outside the switch ends the conversion with false.
 */
#include "platform/d3d8/d3d8texels.h"

namespace {

// A field of `bits` bits (1, or 4 to 8) at `shift`, widened to 8 bits by repeating its
// top bits below it.
BYTE Widen(unsigned value, unsigned shift, unsigned bits) {
    unsigned field = (value >> shift) & ((1u << bits) - 1);
    // One bit must give 0 or 255; the shift and repeat below would turn a set bit into 0x80 | 0x40
    // = 0xC0.
    if (bits == 1)
        return field ? 0xFF : 0;
    unsigned wide = field << (8 - bits);
    // A 5-bit 16 becomes 0x80 | 0x04 = 0x84, and the full value 31 becomes 0xF8 | 0x07 = 0xFF, so
    // white stays white.
    return (BYTE)(wide | (wide >> bits));
}

void Put(BYTE* bgra, BYTE r, BYTE g, BYTE b, BYTE a) {
    bgra[0] = b;
    bgra[1] = g;
    bgra[2] = r;
    bgra[3] = a;
}

unsigned Read16(const BYTE* p) {
    return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

} // namespace

bool D3D8_TexelsToBgra(D3DFORMAT format, const BYTE* texels, UINT count, BYTE* bgra) {
    for (UINT i = 0; i < count; ++i, bgra += 4) {
        switch (format) {
        case D3DFMT_A8R8G8B8:
            Put(bgra, texels[4 * i + 2], texels[4 * i + 1], texels[4 * i], texels[4 * i + 3]);
            break;
        case D3DFMT_X8R8G8B8:
            Put(bgra, texels[4 * i + 2], texels[4 * i + 1], texels[4 * i], 0xFF);
            break;
        case D3DFMT_R5G6B5: {
            unsigned v = Read16(texels + 2 * i);
            Put(bgra, Widen(v, 11, 5), Widen(v, 5, 6), Widen(v, 0, 5), 0xFF);
            break;
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            unsigned v = Read16(texels + 2 * i);
            Put(bgra, Widen(v, 10, 5), Widen(v, 5, 5), Widen(v, 0, 5),
                format == D3DFMT_A1R5G5B5 ? Widen(v, 15, 1) : 0xFF);
            break;
        }
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: {
            unsigned v = Read16(texels + 2 * i);
            Put(bgra, Widen(v, 8, 4), Widen(v, 4, 4), Widen(v, 0, 4),
                format == D3DFMT_A4R4G4B4 ? Widen(v, 12, 4) : 0xFF);
            break;
        }
        case D3DFMT_A8:
            Put(bgra, 0, 0, 0, texels[i]);
            break;
        case D3DFMT_L8:
            Put(bgra, texels[i], texels[i], texels[i], 0xFF);
            break;
        case D3DFMT_A8L8: // luminance in the low byte
            Put(bgra, texels[2 * i], texels[2 * i], texels[2 * i], texels[2 * i + 1]);
            break;
        default:
            return false;
        }
    }
    return true;
}
