// The pixel-format table: packing and unpacking through A8R8G8B8, and the choice of the
// nearest format the device accepts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/d3dapp.h"
#include "graphics/pixelformat.h"

namespace {

// Replaces the global list of supported formats with the given ones. Their order matters:
// PixelFormat_Closest breaks ties in favour of the earlier entry. Setting count back to 0 is
// enough, as entries beyond count are left over and not part of the list. Nothing puts the old
// list back, so a test that depends on the list has to set it itself.
void SetSupported(std::initializer_list<D3DFORMAT> formats) {
    gSupportedFormats.count = 0;
    for (D3DFORMAT format : formats)
        gSupportedFormats.formats[gSupportedFormats.count++] = format;
}

TEST(PixelFormat, TableRowsAreFoundByCodeAndNamed) {
    EXPECT_EQ(kPixelFormatCount, 40u);
    EXPECT_STREQ(PixelFormat_GetName(D3DFMT_X1R5G5B5), "X1R5G5B5");
    EXPECT_STREQ(PixelFormat_GetName(static_cast<D3DFORMAT>(0x31545844)), "DXT1");
    EXPECT_STREQ(PixelFormat_GetName(static_cast<D3DFORMAT>(65)), "W11V11U10");
    EXPECT_STREQ(PixelFormat_GetName(static_cast<D3DFORMAT>(12345)), "unknown");
    EXPECT_EQ(PixelFormat_Find(static_cast<D3DFORMAT>(12345)), nullptr);
    // A8R3G3B2 puts an 8-bit colour under 8 bits of alpha: blue takes bits 0-1, green 2-4, red
    // 5-7, alpha 8-15. That gives a red shift of 5, an alpha shift of 8 and 16 bits in all.
    const PixelFormatInfo* row = PixelFormat_Find(D3DFMT_A8R3G3B2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bitsPerPixel, 16u);
    EXPECT_EQ(row->alphaShift, 8u);
    EXPECT_EQ(row->redShift, 5u);
    // Every row's fields fit its bits per pixel.
    for (const PixelFormatInfo& info : gPixelFormats) {
        const uint32_t fields[4][2] = {{info.alphaBits, info.alphaShift},
                                       {info.redBits, info.redShift},
                                       {info.greenBits, info.greenShift},
                                       {info.blueBits, info.blueShift}};
        for (const auto& field : fields) {
            // A channel the format lacks has width 0, and its shift is then left unchecked.
            if (field[0] > 0) {
                EXPECT_LE(field[0] + field[1], info.bitsPerPixel) << info.name;
            }
        }
    }
}

// The two directions are checked apart: argb is packed and compared with packed, then packed, not
// the result, is unpacked. Since packing loses low bits, unpacked usually differs from argb.
struct ConversionCase {
    const char* name;
    D3DFORMAT format;
    uint32_t argb;     // packed from
    uint32_t packed;   // expected
    uint32_t unpacked; // expected unpack of `packed`
};

// Packing cuts each channel to its top bits: for R5G6B5, 0x80 >> 3 = 16, 0x40 >> 2 = 16 and 0x20
// >> 3 = 4 give 0x8000 | 0x0200 | 0x0004 = 0x8204. Unpacking shifts back and leaves the lost bits
// zero, so five set bits become 0xF8, not 0xFF. An absent alpha unpacks as 0xFF, an absent colour
// as 0.
TEST(PixelFormat, PackAndUnpackKeepTheTopBitsOfEachChannel) {
    const ConversionCase cases[] = {
        {"R5G6B5", D3DFMT_R5G6B5, 0xFF804020, 0x8204, 0xFF804020},
        {"X1R5G5B5 white", D3DFMT_X1R5G5B5, 0x00FFFFFF, 0x7FFF, 0xFFF8F8F8},
        {"A1R5G5B5 opaque", D3DFMT_A1R5G5B5, 0x80FF0000, 0xFC00, 0x80F80000},
        {"A1R5G5B5 clear", D3DFMT_A1R5G5B5, 0x7F00FF00, 0x03E0, 0x0000F800},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 0x9F8F7F6F, 0x9876, 0x90807060},
        {"A8R8G8B8 copies", D3DFMT_A8R8G8B8, 0x12345678, 0x12345678, 0x12345678},
        {"X8R8G8B8 drops alpha", D3DFMT_X8R8G8B8, 0x12345678, 0x00345678, 0xFF345678},
        {"R8G8B8", D3DFMT_R8G8B8, 0xAABBCCDD, 0xBBCCDD, 0xFFBBCCDD},
        {"R3G3B2", D3DFMT_R3G3B2, 0xFFFF8040, 0xE0 | 0x10 | 0x01, 0xFFE08040},
        {"A8 keeps only alpha", D3DFMT_A8, 0x7FFFFFFF, 0x7F, 0x7F000000},
        {"A8R3G3B2", D3DFMT_A8R3G3B2, 0x40FFFFFF, 0x40FF, 0x40E0E0C0},
        {"X4R4G4B4", D3DFMT_X4R4G4B4, 0xFF123456, 0x0135, 0xFF103050},
        {"P8 has no fields", D3DFMT_P8, 0xFFFFFFFF, 0, 0xFF000000},
    };
    for (const ConversionCase& c : cases) {
        const PixelFormatInfo* row = PixelFormat_Find(c.format);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(PixelFormat_Pack(c.argb, row), c.packed) << c.name;
        EXPECT_EQ(PixelFormat_Unpack(c.packed, row), c.unpacked) << c.name;
    }
}

// The distance is the sum of the differences in channel width, with alpha counted twice. From
// A8R8G8B8 to R5G6B5 it is 2 * 8 + 3 + 2 + 3 = 24, to A4R4G4B4 2 * 4 + 4 + 4 + 4 = 20, so the
// latter wins.
TEST(PixelFormat, ClosestWeighsAlphaTwiceAndPrefersTheEarlierFormat) {
    SetSupported({D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4});
    EXPECT_EQ(PixelFormat_Closest(D3DFMT_A8R8G8B8), D3DFMT_A4R4G4B4); // 24, 25, 20
    EXPECT_EQ(PixelFormat_Closest(D3DFMT_R8G8B8), D3DFMT_R5G6B5);     // 8, 9, 20

    // The alpha format stands first but is 16 away from R8G8B8, while X8R8G8B8 is 0 away: order
    // decides only between equal distances.
    SetSupported({D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8});
    EXPECT_EQ(PixelFormat_Closest(D3DFMT_R8G8B8), D3DFMT_X8R8G8B8);

    // Formats without RGB fields all look alike (0 0 0 0): the first supported one wins.
    SetSupported({D3DFMT_L8, D3DFMT_P8, D3DFMT_A8R8G8B8});
    EXPECT_EQ(PixelFormat_Closest(D3DFMT_P8), D3DFMT_L8);

    SetSupported({});
    EXPECT_EQ(PixelFormat_Closest(D3DFMT_A8R8G8B8), D3DFMT_UNKNOWN);
}

TEST(PixelFormat, SmallCardsGetHalfTheChannelWidthsForSources) {
    SetSupported({D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4});
    const UINT saved = gTextureMemAfter;
    // One below the limit, the wanted widths 8 8 8 8 are halved to 4 4 4 4, which A4R4G4B4 matches
    // exactly. At the limit itself they stay whole, so the comparison is a strict "less than".
    gTextureMemAfter = kSmallCardTextureMemory - 1;
    EXPECT_EQ(PixelFormat_ClosestForSource(D3DFMT_A8R8G8B8), D3DFMT_A4R4G4B4);
    gTextureMemAfter = kSmallCardTextureMemory;
    EXPECT_EQ(PixelFormat_ClosestForSource(D3DFMT_A8R8G8B8), D3DFMT_A8R8G8B8);
    gTextureMemAfter = saved;
}

// The predicate names its formats in another order than the one expected, so the result can only
// follow the table. The count is asserted first because entries beyond it do not belong to the
// list.
TEST(PixelFormat, ProbeKeepsTheAcceptedFormatsInTableOrder) {
    PixelFormat_ProbeWith([](D3DFORMAT format) {
        return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_A8R8G8B8;
    });
    ASSERT_EQ(gSupportedFormats.count, 3u);
    EXPECT_EQ(gSupportedFormats.formats[0], D3DFMT_A8R8G8B8);
    EXPECT_EQ(gSupportedFormats.formats[1], D3DFMT_X8R8G8B8);
    EXPECT_EQ(gSupportedFormats.formats[2], D3DFMT_R5G6B5);
}

} // namespace
