/*
 * Describes pixel formats in one constant table and works from its rows: finding a format,
 * choosing a supported substitute, and converting single pixels to and from A8R8G8B8. A probe
 * records in gSupportedFormats which rows the device accepts, and the closest-format searches look
 * only there, so the probe has to run before them. Packing and unpacking need nothing but a row's
 * field widths and shifts.
 */
#include "graphics/pixelformat.h"

#include "core/d3dapp.h"

namespace {

constexpr D3DFORMAT Code(uint32_t value) {
    return static_cast<D3DFORMAT>(value);
}

// The first character lands in the lowest byte, so DXT1 becomes 0x31545844. The casts through
// uint8_t keep a negative char from spreading its sign into the higher bytes.
constexpr D3DFORMAT FourCC(char a, char b, char c, char d) {
    return Code(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
                (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24));
}

// Subtracts the smaller from the larger, since an unsigned difference below zero would wrap to a
// huge distance.
uint32_t Distance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

D3DFORMAT ClosestToWidths(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    // Row 0 is UNKNOWN, which is what remains when no supported format is found.
    D3DFORMAT best = gPixelFormats[0].format;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < gSupportedFormats.count && i < 64; ++i) {
        const PixelFormatInfo* row = PixelFormat_Find(gSupportedFormats.formats[i]);
        if (!row)
            continue;
        // For wanted widths 8, 8, 8, 8, A4R4G4B4 scores 2 x 4 + 4 + 4 + 4 = 20, A1R5G5B5 scores 23
        // and R5G6B5 scores 24, so the 4-bit format wins among these three.
        const uint32_t distance = 2 * Distance(alpha, row->alphaBits) +
                                  Distance(red, row->redBits) + Distance(green, row->greenBits) +
                                  Distance(blue, row->blueBits);
        // An exact match gets no preference beyond distance 0: if X8R8G8B8 is wanted and R8G8B8 is
        // supported too, R8G8B8 has the same widths, comes earlier and is returned.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = row->format;
        }
    }
    return best;
}

D3DFORMAT ClosestTo(D3DFORMAT wanted, bool halve) {
    const PixelFormatInfo* row = PixelFormat_Find(wanted);
    // A format without a row is treated like one without field widths, such as DXT1: both search
    // for all zeros, so the first supported row of zero widths is returned, whichever format that
    // is.
    uint32_t widths[4] = {0, 0, 0, 0};
    if (row) {
        widths[0] = row->alphaBits;
        widths[1] = row->redBits;
        widths[2] = row->greenBits;
        widths[3] = row->blueBits;
    }
    // Whole-number halves: 8, 8, 8, 8 becomes 4, 4, 4, 4, which A4R4G4B4 meets exactly, while
    // A1R5G5B5 becomes 0, 2, 2, 2 and loses its claim to alpha.
    if (halve) {
        for (uint32_t& width : widths)
            width /= 2;
    }
    return ClosestToWidths(widths[0], widths[1], widths[2], widths[3]);
}

uint32_t PackField(uint32_t channel, uint32_t width, uint32_t shift) {
    if (width == 0)
        return 0;
    // Keeps the top bits without rounding: 0xFF in a field of width 5 at shift 11 is 0x1F << 11 =
    // 0xF800. Widths must not exceed 8, or the shift count would wrap.
    return (channel >> (8 - width)) << shift;
}

uint32_t UnpackField(uint32_t pixel, uint32_t width, uint32_t shift) {
    if (width == 0)
        return 0;
    // The mask drops neighbouring fields. 0xF800 with width 5 and shift 11 gives 0x1F << 3 = 0xF8,
    // so a full channel does not come back as 0xFF.
    return ((pixel >> shift) & ((1u << width) - 1)) << (8 - width);
}

} // namespace

// clang-format off
const PixelFormatInfo gPixelFormats[kPixelFormatCount] = {
    {D3DFMT_UNKNOWN,      0, 0, 0, 0, 0,  0,  0, 0, 0, "UNKNOWN"},
    {D3DFMT_R8G8B8,      24, 0, 8, 8, 8,  0, 16, 8, 0, "R8G8B8"},
    {D3DFMT_A8R8G8B8,    32, 8, 8, 8, 8, 24, 16, 8, 0, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8,    32, 0, 8, 8, 8,  0, 16, 8, 0, "X8R8G8B8"},
    {D3DFMT_R5G6B5,      16, 0, 5, 6, 5,  0, 11, 5, 0, "R5G6B5"},
    {D3DFMT_X1R5G5B5,    16, 0, 5, 5, 5,  0, 10, 5, 0, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5,    16, 1, 5, 5, 5, 15, 10, 5, 0, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4,    16, 4, 4, 4, 4, 12,  8, 4, 0, "A4R4G4B4"},
    {D3DFMT_R3G3B2,       8, 0, 3, 3, 2,  0,  5, 2, 0, "R3G3B2"},
    {D3DFMT_A8,           8, 8, 0, 0, 0,  0,  0, 0, 0, "A8"},
    {D3DFMT_A8R3G3B2,    16, 8, 3, 3, 2,  8,  5, 2, 0, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4,    16, 0, 4, 4, 4,  0,  8, 4, 0, "X4R4G4B4"},
    {D3DFMT_A8P8,        16, 0, 0, 0, 0,  0,  0, 0, 0, "A8P8"},
    {D3DFMT_P8,           8, 0, 0, 0, 0,  0,  0, 0, 0, "P8"},
    {D3DFMT_L8,           8, 0, 0, 0, 0,  0,  0, 0, 0, "L8"},
    {D3DFMT_A8L8,        16, 0, 0, 0, 0,  0,  0, 0, 0, "A8L8"},
    {D3DFMT_A4L4,         8, 0, 0, 0, 0,  0,  0, 0, 0, "A4L4"},
    {Code(60),           16, 0, 0, 0, 0,  0,  0, 0, 0, "V8U8"},
    {Code(61),           16, 0, 0, 0, 0,  0,  0, 0, 0, "L6V5U5"},
    {Code(62),           32, 0, 0, 0, 0,  0,  0, 0, 0, "X8L8V8U8"},
    {Code(63),           32, 0, 0, 0, 0,  0,  0, 0, 0, "Q8W8V8U8"},
    {Code(64),           32, 0, 0, 0, 0,  0,  0, 0, 0, "V16U16"},
    {Code(65),           32, 0, 0, 0, 0,  0,  0, 0, 0, "W11V11U10"},
    {FourCC('U', 'Y', 'V', 'Y'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "UYVY"},
    {FourCC('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "YUY2"},
    {FourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "DXT1"},
    {FourCC('D', 'X', 'T', '2'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "DXT2"},
    {FourCC('D', 'X', 'T', '3'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "DXT3"},
    {FourCC('D', 'X', 'T', '4'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "DXT4"},
    {FourCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0, 0, 0, 0, 0, "DXT5"},
    {D3DFMT_D16_LOCKABLE, 16, 0, 0, 0, 0, 0,  0, 0, 0, "D16_LOCKABLE"},
    {D3DFMT_D32,         32, 0, 0, 0, 0,  0,  0, 0, 0, "D32"},
    {D3DFMT_D15S1,       16, 0, 0, 0, 0,  0,  0, 0, 0, "D15S1"},
    {D3DFMT_D24S8,       32, 0, 0, 0, 0,  0,  0, 0, 0, "D24S8"},
    {D3DFMT_D16,         16, 0, 0, 0, 0,  0,  0, 0, 0, "D16"},
    {D3DFMT_D24X8,       32, 0, 0, 0, 0,  0,  0, 0, 0, "D24X8"},
    {D3DFMT_D24X4S4,     32, 0, 0, 0, 0,  0,  0, 0, 0, "D24X4S4"},
    {D3DFMT_VERTEXDATA,   0, 0, 0, 0, 0,  0,  0, 0, 0, "VERTEXDATA"},
    {D3DFMT_INDEX16,      0, 0, 0, 0, 0,  0,  0, 0, 0, "INDEX16"},
    {D3DFMT_INDEX32,      0, 0, 0, 0, 0,  0,  0, 0, 0, "INDEX32"},
};
// clang-format on

SupportedFormats gSupportedFormats = {};

// The result points into the constant table and stays valid for the whole run. UNKNOWN has a row
// of its own; null means the code is not in the table at all.
const PixelFormatInfo* PixelFormat_Find(D3DFORMAT format) {
    for (const PixelFormatInfo& row : gPixelFormats) {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

const char* PixelFormat_GetName(D3DFORMAT format) {
    const PixelFormatInfo* row = PixelFormat_Find(format);
    return row ? row->name : "unknown";
}

void PixelFormat_ProbeWith(bool (*accepts)(D3DFORMAT format)) {
    // Starting from zero lets a later probe replace the earlier result instead of adding to it.
    gSupportedFormats.count = 0;
    for (const PixelFormatInfo& row : gPixelFormats) {
        if (gSupportedFormats.count < 64 && accepts(row.format))
            gSupportedFormats.formats[gSupportedFormats.count++] = row.format;
    }
}

D3DFORMAT PixelFormat_Closest(D3DFORMAT wanted) {
    return ClosestTo(wanted, false);
}

D3DFORMAT PixelFormat_ClosestForSource(D3DFORMAT wanted) {
    // The memory figure is read on each call, so the same wanted format can give another answer
    // after it changes.
    return ClosestTo(wanted, gTextureMemAfter < kSmallCardTextureMemory);
}

uint32_t PixelFormat_Pack(uint32_t argb, const PixelFormatInfo* row) {
    if (!row)
        return 0;
    // The fields of a row never overlap, so adding them equals or-ing them. With A1R5G5B5,
    // 0xFFFF8000 becomes 0x8000 + 0x7C00 + 0x200 + 0 = 0xFE00. Rows without field widths give 0.
    return PackField((argb >> 24) & 0xFF, row->alphaBits, row->alphaShift) +
           PackField((argb >> 16) & 0xFF, row->redBits, row->redShift) +
           PackField((argb >> 8) & 0xFF, row->greenBits, row->greenShift) +
           PackField(argb & 0xFF, row->blueBits, row->blueShift);
}

uint32_t PixelFormat_Unpack(uint32_t pixel, const PixelFormatInfo* row) {
    if (!row)
        return 0xFF000000u;
    // A one-bit alpha that is set comes back as 0x80, not 0xFF: 0xFE00 in A1R5G5B5 unpacks to
    // 0x80F88000.
    const uint32_t alpha =
        row->alphaBits == 0 ? 0xFFu : UnpackField(pixel, row->alphaBits, row->alphaShift);
    return (alpha << 24) | (UnpackField(pixel, row->redBits, row->redShift) << 16) |
           (UnpackField(pixel, row->greenBits, row->greenShift) << 8) |
           UnpackField(pixel, row->blueBits, row->blueShift);
}
