// Texels of every offered texture format as the BGRA bytes the OpenGL device uploads.
#include "platform/d3d8/d3d8texels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each row puts one texel through D3D8_TexelsToBgra and compares the four bytes written with a
// literal value, then checks the texel after it. Formats without alpha must come out with alpha
// 0xFF. Narrow fields widen by repeating their top bits: 0x8410 holds red 16, green 32 and blue
// 16, which become 132, 130 and 132, or 0x848284.
TEST(D3D8Texels, EachFormatBecomesBgraWithWidenedFields) {
    struct {
        const char* name;
        D3DFORMAT format;
        UINT bytes;
        DWORD texel;
        DWORD argb; // the BGRA bytes read as a little-endian A8R8G8B8 value
    } cases[] = {
        {"A8R8G8B8 as is", D3DFMT_A8R8G8B8, 4, 0x80123456, 0x80123456},
        {"X8R8G8B8 opaque", D3DFMT_X8R8G8B8, 4, 0x00123456, 0xFF123456},
        {"R5G6B5 white", D3DFMT_R5G6B5, 2, 0xFFFF, 0xFFFFFFFF},
        {"R5G6B5 fields repeat their top bits", D3DFMT_R5G6B5, 2, 0x8410, 0xFF848284},
        {"X1R5G5B5 ignores the top bit", D3DFMT_X1R5G5B5, 2, 0x7FFF, 0xFFFFFFFF},
        {"A1R5G5B5 clear", D3DFMT_A1R5G5B5, 2, 0x7C00, 0x00FF0000},
        {"A1R5G5B5 set", D3DFMT_A1R5G5B5, 2, 0x801F, 0xFF0000FF},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, 0x8A5F, 0x88AA55FF},
        {"X4R4G4B4 opaque", D3DFMT_X4R4G4B4, 2, 0x0123, 0xFF112233},
        {"A8 black", D3DFMT_A8, 1, 0x7F, 0x7F000000},
        {"L8 grey", D3DFMT_L8, 1, 0x40, 0xFF404040},
        {"A8L8 luminance low, alpha high", D3DFMT_A8L8, 2, 0x2090, 0x20909090},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two texels in a row, the second different, so the stride is right too.
        BYTE texels[8] = {};
        // Takes the low bytes of the value, which relies on a little-endian host. The bytes after
        // them stay zero, so the second texel is zero.
        std::memcpy(texels, &c.texel, c.bytes);
        BYTE bgra[8];
        ASSERT_TRUE(D3D8_TexelsToBgra(c.format, texels, 2, bgra));
        DWORD first, second;
        std::memcpy(&first, bgra, 4);
        std::memcpy(&second, bgra + 4, 4);
        EXPECT_EQ(first, c.argb) << std::hex << first;
        BYTE zero[4] = {};
        DWORD expectedSecond;
        BYTE zeroBgra[4];
        // A zero texel need not give zero bytes, since opaque formats fill alpha with 0xFF, so the
        // expected value comes from converting one alone.
        D3D8_TexelsToBgra(c.format, zero, 1, zeroBgra);
        std::memcpy(&expectedSecond, zeroBgra, 4);
        EXPECT_EQ(second, expectedSecond);
    }
    BYTE out[4];
    const BYTE in[4] = {};
    EXPECT_FALSE(D3D8_TexelsToBgra(D3DFMT_R8G8B8, in, 1, out));
    EXPECT_FALSE(D3D8_TexelsToBgra(D3DFMT_P8, in, 1, out));
}

} // namespace
