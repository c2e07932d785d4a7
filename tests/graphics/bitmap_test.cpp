// Bitmap and its image readers, on small images built here: each format's layouts and
// row orders, the resampler, and damaged files that must be refused (or, for ".ps2t",
// read as far as they go) without reading or writing outside a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/jpegimage.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cuts a file short; callers pass a count below the file's size, since resize would otherwise pad
// with zeros.
Bytes Head(Bytes bytes, size_t count) {
    bytes.resize(count);
    return bytes;
}

// Takes the left side by value and returns it, so a header and its body can be joined in one
// expression without changing either source.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Little-endian, as all the formats built here store their numbers. Bits above the low 16 are
// dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the pixel 0x80112233 is stored as 33 22 11 80: blue, green, red, alpha.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Overwrites four bytes in place to damage or fill a header field; the buffer must already reach
// at + 4.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives the 18 byte header followed by idLength filler bytes. With a colour map it announces 256
// entries of 24 bits, and the caller must append those 768 bytes itself before the pixels.
Bytes TgaHeader(uint32_t mapType, uint32_t imageType, uint32_t width, uint32_t height,
                uint32_t depth, uint32_t descriptor, uint32_t idLength = 0) {
    Bytes b = {static_cast<uint8_t>(idLength), static_cast<uint8_t>(mapType),
               static_cast<uint8_t>(imageType)};
    Put16(b, 0);
    Put16(b, mapType ? 256 : 0);
    b.push_back(mapType ? 24 : 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(static_cast<uint8_t>(depth));
    b.push_back(static_cast<uint8_t>(descriptor));
    b.insert(b.end(), idLength, 'i');
    return b;
}

// A 3 x 2 24-bit image; pixel (x, y) is blue = 10 y + x, green = 100, red = 200.
const uint8_t kBlue[2][3] = {{0, 1, 2}, {10, 11, 12}};

// Nine bytes per row, in the file order blue, green, red. TGA rows have no padding; Bmp24 adds its
// own.
void PutRow24(Bytes& b, int y) {
    for (int x = 0; x < 3; ++x) {
        b.push_back(kBlue[y][x]);
        b.push_back(100);
        b.push_back(200);
    }
}

// The two id bytes after the header check that the reader skips them; taking them for pixels would
// shift every colour. Bit 0x20 of the descriptor means the top row is stored first. The whole file
// is 18 + 2 + 18 = 38 bytes.
Bytes Tga24(uint32_t descriptor) {
    Bytes b = TgaHeader(0, 2, 3, 2, 24, descriptor, 2);
    const bool topFirst = descriptor & 0x20;
    PutRow24(b, topFirst ? 0 : 1);
    PutRow24(b, topFirst ? 1 : 0);
    return b;
}

// The same image run-length coded: each row as two raw packets of 1 and 2 pixels.
Bytes Tga24Rle(uint32_t descriptor) {
    // In a packet byte, a clear top bit means raw pixels, and the low seven bits hold the pixel
    // count less one. There is no id field in this variant.
    Bytes b = TgaHeader(0, 10, 3, 2, 24, descriptor);
    const bool topFirst = descriptor & 0x20;
    for (int fileRow = 0; fileRow < 2; ++fileRow) {
        const int y = topFirst ? fileRow : 1 - fileRow;
        b.push_back(0x00); // raw, 1 pixel
        b.insert(b.end(), {kBlue[y][0], 100, 200});
        b.push_back(0x01); // raw, 2 pixels
        b.insert(b.end(), {kBlue[y][1], 100, 200, kBlue[y][2], 100, 200});
    }
    return b;
}

// 0xC86400 is red 200 and green 100, with blue added and the top byte 0, since the format has no
// alpha. A wrong size ends only this helper, before any pixel outside the image is read; the
// calling test goes on.
void ExpectImage24(const Bitmap& bitmap, const char* name) {
    ASSERT_EQ(bitmap.width, 3u) << name;
    ASSERT_EQ(bitmap.height, 2u) << name;
    EXPECT_EQ(bitmap.format, D3DFMT_R8G8B8) << name;
    EXPECT_EQ(bitmap.bytesPerPixel, 3u) << name;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), 0xC86400u + kBlue[y][x])
                << name << " at " << x << "," << y;
}

// headerSize 40 is the plain info header; 108 and 124 are the V4 and V5 headers, whose
// extra fields (masks, colour space, gamma, profile) are left 0 here.
Bytes Bmp(uint32_t bits, int32_t width, int32_t height, const Bytes& palette, const Bytes& rows,
          uint32_t headerSize = 40, uint32_t coloursUsed = 256) {
    // Builds file header, info header, palette and rows in that order. The damage tests patch the
    // result by offset: pixel start at 10, header size at 14, width at 18, height at 22,
    // compression at 30. headerSize must be at least 40, because the filler length is headerSize -
    // 40 in unsigned arithmetic.
    const uint32_t infoBytes = headerSize + static_cast<uint32_t>(palette.size());
    Bytes b = {'B', 'M'};
    Put32(b, 14 + infoBytes + static_cast<uint32_t>(rows.size()));
    Put32(b, 0);
    // The pixel offset covers both headers and the palette: with a 40 byte header and 256 colours
    // it is 14 + 40 + 1024 = 1078.
    Put32(b, 14 + infoBytes);
    Put32(b, headerSize);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(rows.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    // The number of stored palette entries, written for 8-bit images only. It can be lower than
    // 256, and the damage tests also pass 257.
    Put32(b, bits == 8 ? coloursUsed : 0);
    Put32(b, 0);
    b.insert(b.end(), headerSize - 40, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Rows bottom first, each padded from 9 to 12 bytes.
Bytes Bmp24() {
    Bytes rows;
    for (int y = 1; y >= 0; --y) {
        PutRow24(rows, y);
        // BMP rows fill a multiple of four bytes. The padding is not zero, so a reader that runs
        // the rows together gets visibly wrong colours.
        rows.insert(rows.end(), 3, 0xEE);
    }
    return Bmp(24, 3, 2, {}, rows);
}

// Palette entry i = blue i, green 2i, red 3i, reserved byte 0 as ordinary files have it.
Bytes BmpPalette() {
    // Green and red wrap at 256: entry 100 has green 200 and red 300 - 256 = 44.
    Bytes palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.insert(palette.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                                       static_cast<uint8_t>(3 * i), 0});
    return palette;
}

Bytes Bmp8() {
    // 3 x 2 indices; bottom row (y = 1) first: 4 5 6, then top row 1 2 3; pad to 4.
    Bytes rows = {4, 5, 6, 0, 1, 2, 3, 0};
    return Bmp(8, 3, 2, BmpPalette(), rows);
}

// The colour a reader must return for palette entry i, with the stored reserved byte of 0 replaced
// by full alpha. Entry 5 gives 0xFF0F0A05.
uint32_t PaletteColour(uint32_t i) {
    return 0xFF000000u | (((3 * i) & 0xFF) << 16) | (((2 * i) & 0xFF) << 8) | i;
}

// A DDS of size x size with every level filled with 0xFF000000 + level * 0x10101 + x.
Bytes Dds(uint32_t size, uint32_t mipCount, uint32_t levelsPresent, uint32_t bits = 32) {
    // Only the fields the tests need are filled in: header size at 4, height at 12, width at 16,
    // level count at 28 and bits per pixel at 88. mipCount is what the header claims and
    // levelsPresent is what is really stored, so the two can disagree. bits changes the header
    // alone; the pixels are always four bytes.
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Set32(b, 4, 124);
    Set32(b, 12, size);
    Set32(b, 16, size);
    Set32(b, 28, mipCount);
    Set32(b, 88, bits);
    uint32_t s = size;
    for (uint32_t level = 0; level < levelsPresent; ++level) {
        // The level number goes into all three colour bytes and x into blue, so a sampled value
        // tells both which level it came from and which column.
        for (uint32_t y = 0; y < s; ++y)
            for (uint32_t x = 0; x < s; ++x)
                Put32(b, 0xFF000000u + level * 0x10101u + (x & 0xFF));
        s /= 2;
    }
    return b;
}

// A chunk head is 16 bytes: the four letter tag, a zero, seven filler bytes and the body length.
// The length is a separate argument so that a test can write one that does not match the body.
void PutChunk(Bytes& b, const char* tag, const Bytes& body, uint32_t lengthField) {
    b.insert(b.end(), tag, tag + 4);
    b.push_back(0);
    b.insert(b.end(), 7, 0x55);
    Put32(b, lengthField);
    b.insert(b.end(), body.begin(), body.end());
}
void PutChunk(Bytes& b, const char* tag, const Bytes& body) {
    PutChunk(b, tag, body, static_cast<uint32_t>(body.size()));
}

// Six bytes: width, height, bits per pixel, and the code that names the pixel format.
Bytes Ps2tHeader(uint32_t width, uint32_t height, uint32_t bits, uint32_t code) {
    Bytes body;
    Put16(body, width);
    Put16(body, height);
    body.push_back(static_cast<uint8_t>(bits));
    body.push_back(static_cast<uint8_t>(code));
    return body;
}

// 2 x 2 A4R4G4B4 (code 6), preceded by an unknown chunk that is skipped.
Bytes Ps2t() {
    Bytes b;
    // This chunk takes 16 + 5 = 21 bytes, so the "$BMP" tag starts at offset 21. The damage test
    // for the tag's fifth byte counts on that.
    PutChunk(b, "$XYZ", Bytes(5, 0xAA));
    PutChunk(b, "$BMP", Ps2tHeader(2, 2, 16, 6));
    Bytes raw;
    // Rows are stored top first: 0xF00F is pixel (0, 0) and 0x1234 is pixel (1, 1).
    for (uint32_t v : {0xF00Fu, 0x0F0Fu, 0x00FFu, 0x1234u})
        Put16(raw, v);
    PutChunk(b, "$RAW", raw);
    PutChunk(b, "$END", {});
    // If the reader went on past "$END", the size would become 9 x 9 and the expected width of 2
    // would fail.
    PutChunk(b, "$BMP", Ps2tHeader(9, 9, 16, 6)); // after the end: not read
    return b;
}

// Writes the bytes under the given name and loads them by path, so the choice of reader by
// extension is tested along with the reader.
HRESULT LoadFile(Bitmap& bitmap, const testsupport::ScratchDir& dir, const std::string& name,
                 const Bytes& bytes) {
    testsupport::WriteFileBytes(dir.File(name), bytes);
    return bitmap.Load(dir.File(name).c_str());
}

TEST(Bitmap, TgaTrueColourReadsBothRowOrdersAndRunLength) {
    testsupport::ScratchDir dir("bitmap_tga");
    // All four files describe the same picture, so one check serves them all. The upper case
    // ".TGA" also shows that the extension is matched without regard to case.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"bottom_first.tga", Tga24(0)},
        {"top_first.tga", Tga24(0x20)},
        {"rle_bottom_first.tga", Tga24Rle(0)},
        {"rle_top_first.TGA", Tga24Rle(0x20)},
    };
    for (const auto& c : cases) {
        Bitmap bitmap;
        EXPECT_EQ(LoadFile(bitmap, dir, c.name, c.file), S_OK) << c.name;
        EXPECT_EQ(bitmap.deviceState, 1u) << c.name;
        ExpectImage24(bitmap, c.name);
    }
}

TEST(Bitmap, TgaRunPacketsRepeatAcrossRowsAndStopAtTheImageEnd) {
    // 4 x 2 32-bit: a run of 6 pixels fills row 0 and goes on into row 1; the next run
    // of 4 is cut at the image end.
    Bytes file = TgaHeader(0, 10, 4, 2, 32, 0x28);
    // A set top bit marks a run, and the low seven bits hold the length less one: 0x85 repeats the
    // pixel 6 times and 0x83 repeats it 4 times. That makes 10 pixels for an image of 8, so the
    // last two must be dropped and not written.
    file.push_back(0x85);
    Put32(file, 0x80112233);
    file.push_back(0x83);
    Put32(file, 0x40445566);
    Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadTGAFromBytes(file.data(), file.size()), S_OK);
    EXPECT_EQ(bitmap.format, D3DFMT_A8R8G8B8);
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(bitmap.GetPixel(x, 0), 0x80112233u);
        EXPECT_EQ(bitmap.GetPixel(x, 1), x < 2 ? 0x80112233u : 0x40445566u);
    }
    // Bottom row first, the run that spills over goes on into the row above.
    file[17] = 0x08;
    // The same packets with the origin at the bottom left: the first four pixels now fill row 1,
    // and the other two of the run start row 0.
    ASSERT_EQ(bitmap.LoadTGAFromBytes(file.data(), file.size()), S_OK);
    EXPECT_EQ(bitmap.GetPixel(0, 1), 0x80112233u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0x80112233u);
    EXPECT_EQ(bitmap.GetPixel(2, 0), 0x40445566u);
}

TEST(Bitmap, TgaSixteenBitFormatFollowsTheDescriptor) {
    const struct {
        uint32_t descriptor;
        D3DFORMAT format;
    } cases[] = {
        {4, D3DFMT_A4R4G4B4}, {0x24, D3DFMT_X1R5G5B5}, {1, D3DFMT_X1R5G5B5}, {0, D3DFMT_X1R5G5B5}};
    // Among these descriptors only the exact value 4 gives A4R4G4B4; 0x24, which adds the
    // top-first bit, gives X1R5G5B5. The pixel 0x7FFF comes back as stored, since GetPixel returns
    // the raw bits of the format.
    for (const auto& c : cases) {
        Bytes file = TgaHeader(0, 2, 1, 1, 16, c.descriptor);
        Put16(file, 0x7FFF);
        Bitmap bitmap;
        ASSERT_EQ(bitmap.LoadTGAFromBytes(file.data(), file.size()), S_OK) << c.descriptor;
        EXPECT_EQ(bitmap.format, c.format) << c.descriptor;
        EXPECT_EQ(bitmap.GetPixel(0, 0), 0x7FFFu);
    }
}

TEST(Bitmap, TgaColourMappedIsConvertedThroughItsPalette) {
    Bytes file = TgaHeader(1, 1, 2, 2, 8, 0);
    for (uint32_t i = 0; i < 256; ++i)
        file.insert(file.end(), {static_cast<uint8_t>(i), 0x20, 0x30}); // blue, green, red
    file.insert(file.end(), {3, 4, 1, 2});                              // bottom row first
    Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadTGAFromBytes(file.data(), file.size()), S_OK);
    ASSERT_NE(bitmap.palette, nullptr);
    // Converted as A8R8G8B8: a texture made from it keeps its colours.
    EXPECT_EQ(bitmap.format, D3DFMT_A8R8G8B8);
    // The first two indices in the file, 3 and 4, belong to the bottom row, so (0, 0) has index 1.
    // Its colour is blue 1, green 0x20 and red 0x30 with full alpha added.
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF302001u);
    EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF302004u);
    bitmap.SetTarget(D3DFMT_R5G6B5, 2, 2);
    // Target pixel (0, 1) has index 3. Red becomes 6, green 8 and blue 0, packed as 0x3100.
    EXPECT_EQ(bitmap.SampleTarget(0, 1), (0x30u >> 3 << 11) | (0x20u >> 2 << 5) | (3u >> 3));
}

// The origin bit used to be ignored for colour-mapped files: a top-left file came out
// upside down.
TEST(Bitmap, TgaColourMappedHonoursTheOrigin) {
    // Whichever row is stored first, indices 1 2 must come out on top. Green and red are 0 in this
    // palette, so the blue byte is the index itself.
    for (uint32_t descriptor : {0x00u, 0x20u}) {
        Bytes file = TgaHeader(1, 1, 2, 2, 8, descriptor);
        for (uint32_t i = 0; i < 256; ++i)
            file.insert(file.end(), {static_cast<uint8_t>(i), 0, 0});
        // Top row 1 2, bottom row 3 4, stored in the order the origin names.
        if (descriptor & 0x20)
            file.insert(file.end(), {1, 2, 3, 4});
        else
            file.insert(file.end(), {3, 4, 1, 2});
        Bitmap bitmap;
        ASSERT_EQ(bitmap.LoadTGAFromBytes(file.data(), file.size()), S_OK) << descriptor;
        EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF000001u) << descriptor;
        EXPECT_EQ(bitmap.GetPixel(1, 0), 0xFF000002u) << descriptor;
        EXPECT_EQ(bitmap.GetPixel(0, 1), 0xFF000003u) << descriptor;
        EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF000004u) << descriptor;
    }
}

TEST(Bitmap, TgaFromMemoryTakesOnlyUncompressedTrueColour) {
    const Bytes plain = Tga24(0x20);
    Bitmap bitmap;
    EXPECT_EQ(bitmap.LoadTGAFromMemory(plain.data(), static_cast<uint32_t>(plain.size())), S_OK);
    ExpectImage24(bitmap, "memory");
    const Bytes rle = Tga24Rle(0);
    // The bitmap still holds the image loaded above. The width of 0 afterwards shows that a
    // refused load also discards what was there before.
    EXPECT_EQ(bitmap.LoadTGAFromMemory(rle.data(), static_cast<uint32_t>(rle.size())), E_FAIL);
    EXPECT_EQ(bitmap.width, 0u);
    // The size argument bounds the read, not the header.
    EXPECT_EQ(bitmap.LoadTGAFromMemory(plain.data(), static_cast<uint32_t>(plain.size() - 1)),
              E_FAIL);
    EXPECT_EQ(bitmap.LoadFromMemory(rle.data(), static_cast<uint32_t>(rle.size())), 0);
    EXPECT_EQ(bitmap.width, 0u);
}

TEST(Bitmap, BmpReadsPaddedRowsAndOpaquePalettes) {
    const Bytes bmp24 = Bmp24();
    Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadBMPFromBytes(bmp24.data(), bmp24.size()), S_OK);
    ExpectImage24(bitmap, "bmp24");

    const Bytes bmp8 = Bmp8();
    // Loading into the bitmap that held the 24-bit image checks that format, size and pixels are
    // all replaced. The indices are turned into full colours on loading, so the format is A8R8G8B8
    // and not an indexed one.
    ASSERT_EQ(bitmap.LoadBMPFromBytes(bmp8.data(), bmp8.size()), S_OK);
    EXPECT_EQ(bitmap.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(bitmap.paletteSize, 256u);
    const uint32_t expected[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), PaletteColour(expected[y][x]));
}

// The palette follows the info header's own size. V4 and V5 headers (108 and 124 bytes,
// what common tools write) used to have their palette read from 40 bytes in; tools also
// store only the colours used, the rest of the palette being opaque black.
TEST(Bitmap, BmpPaletteFollowsTheInfoHeaderOfAnySize) {
    const Bytes rows = {4, 5, 6, 0, 1, 2, 3, 0};
    const uint32_t expected[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // The filler of the longer headers is zero, so a palette read from a fixed offset of 54 would
    // start with black entries instead of the ramp and miss the expected colours.
    for (uint32_t headerSize : {40u, 108u, 124u}) {
        const Bytes file = Bmp(8, 3, 2, BmpPalette(), rows, headerSize);
        Bitmap bitmap;
        ASSERT_EQ(bitmap.LoadBMPFromBytes(file.data(), file.size()), S_OK) << headerSize;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(bitmap.GetPixel(x, y), PaletteColour(expected[y][x])) << headerSize;
    }
    // Six entries of four bytes follow a 124 byte header, and the colour count says 6. The top row
    // ends in index 9, which has no stored entry.
    const Bytes fewColours =
        Bmp(8, 3, 2, Head(BmpPalette(), 6 * 4), {4, 5, 6, 0, 1, 2, 9, 0}, 124, 6);
    Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadBMPFromBytes(fewColours.data(), fewColours.size()), S_OK);
    EXPECT_EQ(bitmap.GetPixel(1, 1), PaletteColour(5));
    EXPECT_EQ(bitmap.GetPixel(2, 0), 0xFF000000u); // index 9, past the 6 stored
}

TEST(Bitmap, DdsCopiesAMatchingLevelAndResamplesOtherwise) {
    Bitmap bitmap;
    const Bytes dds = Dds(256, 3, 3); // 256, 128, 64
    ASSERT_EQ(bitmap.LoadDDSFromBytes(dds.data(), dds.size()), S_OK);
    EXPECT_EQ(bitmap.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(bitmap.DdsLevelCount(), 3u);
    // The kept header starts after the four byte "DDS " mark, so its first value is the header
    // size.
    EXPECT_EQ(bitmap.ddsHeader[0], 124);

    std::vector<uint32_t> target(64 * 64);
    // 64 x 64 is exactly the size of the third level, so its pixels are copied. The level number
    // in the colour proves it: level 0 would give no 0x20202 part.
    bitmap.SetTarget(D3DFMT_A8R8G8B8, 64, 64);
    bitmap.WriteTarget(reinterpret_cast<uint8_t*>(target.data()), 64 * 4);
    EXPECT_EQ(target[5], 0xFF000000u + 2 * 0x10101u + 5); // level 2, not resampled

    std::vector<uint32_t> other(100 * 100);
    // No level is 100 pixels wide, so the image has to be sampled instead of copied.
    bitmap.SetTarget(D3DFMT_A8R8G8B8, 100, 100);
    bitmap.WriteTarget(reinterpret_cast<uint8_t*>(other.data()), 100 * 4);
    // Level 0 resampled: target x 5 maps to (5.48 x 256 / 100) = 14.
    EXPECT_EQ(other[5], 0xFF000000u + 14);

    // The header's count says 3 levels but only 2 are in the file: level 2 is not used.
    const Bytes cut = Dds(256, 3, 2);
    // Reuses the bitmap that had three levels; the count must come from the bytes present, here
    // the 256 and 128 levels. With no stored level of 64 x 64, the same target as before now has
    // to be resampled.
    ASSERT_EQ(bitmap.LoadDDSFromBytes(cut.data(), cut.size()), S_OK);
    EXPECT_EQ(bitmap.DdsLevelCount(), 2u);
    bitmap.SetTarget(D3DFMT_A8R8G8B8, 64, 64);
    bitmap.WriteTarget(reinterpret_cast<uint8_t*>(target.data()), 64 * 4);
    EXPECT_EQ(target[5], 0xFF000000u + 21); // 5.48 x 4 from level 0
}

TEST(Bitmap, Ps2tReadsItsChunksAndStopsAtTheEnd) {
    const Bytes file = Ps2t();
    Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadPS2TFromBytes(file.data(), file.size()), S_OK);
    ASSERT_EQ(bitmap.width, 2u);
    EXPECT_EQ(bitmap.format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xF00Fu);
    EXPECT_EQ(bitmap.GetPixel(1, 1), 0x1234u);

    // The chunk says 32 bits for each code, yet the format follows the code alone. Four raw bytes
    // are enough for one pixel of even the widest format listed.
    const struct {
        uint32_t code;
        D3DFORMAT format;
    } codes[] = {{0, D3DFMT_A1R5G5B5}, {1, D3DFMT_X1R5G5B5}, {2, D3DFMT_R8G8B8},
                 {3, D3DFMT_A8R8G8B8}, {6, D3DFMT_A4R4G4B4}, {9, D3DFMT_R5G6B5}};
    for (const auto& c : codes) {
        Bytes one;
        PutChunk(one, "$BMP", Ps2tHeader(1, 1, 32, c.code));
        PutChunk(one, "$RAW", Bytes(4, 0x11));
        ASSERT_EQ(bitmap.LoadPS2TFromBytes(one.data(), one.size()), S_OK);
        EXPECT_EQ(bitmap.format, c.format) << c.code;
        EXPECT_EQ(bitmap.width, 1u) << c.code;
    }
}

TEST(Bitmap, ResamplingTakesTheNearestPixel) {
    Bitmap bitmap;
    uint8_t* row = bitmap.Allocate(4, 1, D3DFMT_A8R8G8B8);
    ASSERT_NE(row, nullptr);
    // Each pixel holds its own column number, so a sampled value names the source column directly.
    for (uint32_t x = 0; x < 4; ++x)
        std::memcpy(row + x * 4, &x, 4);
    // The results fit sampling at x + 0.48: at scale 2, target 1 reads column trunc(1.48 x 2) = 2.
    // An offset of 0.5 would give columns 1 and 3 instead of 0 and 2.
    bitmap.SetTarget(D3DFMT_A8R8G8B8, 2, 1);
    EXPECT_EQ(bitmap.SampleTarget(0, 0), 0u);
    EXPECT_EQ(bitmap.SampleTarget(1, 0), 2u);

    ASSERT_NE(bitmap.Allocate(2, 1, D3DFMT_A8R8G8B8), nullptr);
    uint32_t two[2] = {7, 9};
    std::memcpy(bitmap.pixels, two, sizeof(two));
    // Enlarging from 2 to 4 has scale 0.5, so targets 0 and 1 fall on column 0, and targets 2 and
    // 3 on column 1: trunc(2.48 x 0.5) = 1.
    bitmap.SetTarget(D3DFMT_A8R8G8B8, 4, 1);
    uint32_t out[4] = {};
    EXPECT_EQ(bitmap.WriteTarget(reinterpret_cast<uint8_t*>(out), 16), 0);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], 7u);
    EXPECT_EQ(out[2], 9u);
    EXPECT_EQ(out[3], 9u);
    // Unchanged size and format keep the pixels.
    EXPECT_EQ(bitmap.Allocate(2, 1, D3DFMT_A8R8G8B8)[4], 9);
}

TEST(Bitmap, WriteTargetConvertsAndHonoursThePitch) {
    const Bytes file = Tga24(0x20);
    Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadTGAFromBytes(file.data(), file.size()), S_OK);
    bitmap.SetTarget(D3DFMT_R5G6B5, 3, 2);
    // The second row begins at byte 10, so its third pixel lies at 10 + 2 x 2 = 14. Bytes 6 to 9
    // and 16 to 19 belong to the caller and must keep their 0xCD.
    Bytes surface(2 * 10, 0xCD); // pitch 10: 6 bytes of pixels, 4 untouched
    bitmap.WriteTarget(surface.data(), 10);
    const uint32_t first = surface[0] | (surface[1] << 8);
    // Red 200 and green 100 both reduce to 25, which packs to 0xCB20. The last pixel has blue 12,
    // which becomes 1 and gives 0xCB21.
    EXPECT_EQ(first, (200u >> 3 << 11) | (100u >> 2 << 5) | 0u);
    const uint32_t last = surface[14] | (surface[15] << 8);
    EXPECT_EQ(last, (200u >> 3 << 11) | (100u >> 2 << 5) | (12u >> 3));
    EXPECT_EQ(surface[6], 0xCD);
    EXPECT_EQ(surface[19], 0xCD);
}

TEST(Bitmap, LoadPicksTheReaderByExtension) {
    testsupport::ScratchDir dir("bitmap_load");
    // An unknown or absent extension gives E_NOTIMPL whatever the content; only the part after the
    // last dot counts, as "image.tga.bak" shows. A known extension with the wrong content gives
    // E_FAIL, because the reader is not chosen by looking at the bytes.
    const struct {
        const char* name;
        Bytes file;
        HRESULT result;
        uint32_t width;
    } cases[] = {
        {"a.bmp", Bmp24(), S_OK, 3},
        {"a.Bmp", Bmp8(), S_OK, 3},
        {"a.dds", Dds(8, 1, 1), S_OK, 8},
        {"a.ps2t", Ps2t(), S_OK, 2},
        {"a.PS2T", Bytes(3, 0), S_OK, 0}, // nothing in it: size 0
        {"image", Tga24(0), E_NOTIMPL, 0},
        {"image.png", Tga24(0), E_NOTIMPL, 0},
        {"image.tga.bak", Tga24(0), E_NOTIMPL, 0},
        {"bmp_as.tga", Bmp24(), E_FAIL, 0},
    };
    for (const auto& c : cases) {
        Bitmap bitmap;
        EXPECT_EQ(LoadFile(bitmap, dir, c.name, c.file), c.result) << c.name;
        EXPECT_EQ(bitmap.width, c.width) << c.name;
        // The state is 1 after any successful load, even the empty ".ps2t" with width 0, and stays
        // 0 after a failure.
        EXPECT_EQ(bitmap.deviceState, c.result == S_OK ? 1u : 0u) << c.name;
    }
    Bitmap missing;
    // A known extension on a missing file is a failed read, E_FAIL, and not E_NOTIMPL.
    EXPECT_EQ(missing.Load(dir.File("missing.tga").c_str()), E_FAIL);
    EXPECT_EQ(missing.Load(dir.File("missing.jpg").c_str()), E_FAIL);
}

TEST(Bitmap, JpegDecodesLikeTheImageReader) {
    // The fixtures cover subsampled, progressive, grey and RGB files. The grey one too must arrive
    // as 24-bit pixels, since format and byte count are the same for all.
    for (const char* name : {"baseline420.jpg", "progressive444.jpg", "grey.jpg", "rgb444.jpg"}) {
        const std::string path =
            std::string(TILTORA_SOURCE_DIR) + "/tests/graphics/fixtures/jpeg/" + name;
        JpegImage reference;
        ASSERT_EQ(Jpeg_LoadImageFile(path.c_str(), &reference), S_OK) << name;
        Bitmap bitmap;
        ASSERT_EQ(bitmap.Load(path.c_str()), S_OK) << name;
        EXPECT_EQ(bitmap.format, D3DFMT_R8G8B8);
        ASSERT_EQ(bitmap.width, reference.width);
        ASSERT_EQ(bitmap.height, reference.height);
        // Compares whole images byte for byte, which assumes that both store their rows without
        // gaps, at width x 3 bytes each.
        EXPECT_EQ(std::memcmp(bitmap.pixels, reference.pixels.data(),
                              static_cast<size_t>(bitmap.width) * bitmap.height * 3),
                  0)
            << name;
    }
    testsupport::ScratchDir dir("bitmap_jpeg");
    Bytes cut = testsupport::ReadFileBytes(std::string(TILTORA_SOURCE_DIR) +
                                           "/tests/graphics/fixtures/jpeg/baseline420.jpg");
    // A third of the file may still hold valid headers, but not the whole picture. The load must
    // fail without leaving a partly decoded image behind.
    cut.resize(cut.size() / 3);
    Bitmap bitmap;
    EXPECT_EQ(LoadFile(bitmap, dir, "cut.jpg", cut), E_FAIL);
    EXPECT_EQ(bitmap.pixels, nullptr);
    EXPECT_EQ(LoadFile(bitmap, dir, "text.jpg", Bytes(40, 'x')), E_FAIL);
}

// Damaged files: each reader refuses them (or reads ".ps2t" as far as it goes) and
// leaves the bitmap empty or whole, never reading past the bytes it was given.
TEST(Bitmap, DamagedFilesAreRefused) {
    using Reader = HRESULT (Bitmap::*)(const uint8_t*, size_t);
    // The reader is a pointer to a member function, which lets one loop drive all three readers.
    // The file is built by a function, so a case can start from a good file and break one thing in
    // it.
    struct Damage {
        const char* name;
        Reader reader;
        std::function<Bytes()> make;
    };
    const Damage cases[] = {
        {"tga empty", &Bitmap::LoadTGAFromBytes, [] { return Bytes(); }},
        {"tga header cut", &Bitmap::LoadTGAFromBytes, [] { return Head(Tga24(0), 10); }},
        {"tga id past end", &Bitmap::LoadTGAFromBytes,
         [] {
             // The header promises 200 id bytes, so the pixels would start at 218, but the file
             // ends at 40.
             Bytes b = TgaHeader(0, 2, 1, 1, 24, 0, 200);
             b.resize(40);
             return b;
         }},
        {"tga pixels cut", &Bitmap::LoadTGAFromBytes,
         [] {
             // The image needs 18 bytes of pixels and 17 are left, so a single missing byte is
             // enough for refusal.
             Bytes b = Tga24(0);
             b.pop_back();
             return b;
         }},
        {"tga huge size", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(0, 2, 65535, 65535, 32, 0); }},
        {"tga rle cut", &Bitmap::LoadTGAFromBytes,
         [] {
             Bytes b = Tga24Rle(0);
             // The last raw packet announces two pixels, or six bytes, of which four remain.
             b.resize(b.size() - 2);
             return b;
         }},
        {"tga rle huge", &Bitmap::LoadTGAFromBytes,
         [] {
             // 65535 x 65535 x 4 is about 17 billion bytes, more than 32 bits can hold. The single
             // packet yields just 128 pixels, so the claimed size must not be taken at its word.
             Bytes b = TgaHeader(0, 10, 65535, 65535, 32, 0);
             b.insert(b.end(), {0xFF, 1, 2, 3, 4});
             return b;
         }},
        {"tga depth 12", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(0, 2, 1, 1, 12, 0) + Bytes(4, 0); }},
        {"tga map type with type 2", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(1, 2, 1, 1, 24, 0) + Bytes(3, 0); }},
        {"tga type 1 without map", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(0, 1, 1, 1, 8, 0) + Bytes(800, 0); }},
        {"tga type 3", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(0, 3, 1, 1, 8, 0) + Bytes(4, 0); }},
        {"tga palette cut", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(1, 1, 1, 1, 8, 0) + Bytes(700, 0); }},
        {"tga indices cut", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(1, 1, 4, 4, 8, 0) + Bytes(768 + 15, 0); }},
        {"bmp magic", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             b[0] = 'X';
             return b;
         }},
        {"bmp header cut", &Bitmap::LoadBMPFromBytes, [] { return Head(Bmp24(), 30); }},
        {"bmp offset past end", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             // Offset 10 holds the start of the pixels, here far beyond the 78 byte file.
             Set32(b, 10, 100000);
             return b;
         }},
        {"bmp offset inside header", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             // Byte 20 lies inside the 54 bytes of headers, so header fields would be read as
             // colours.
             Set32(b, 10, 20);
             return b;
         }},
        {"bmp rows cut", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             // The byte removed is padding and not colour, yet the file is refused: the last row
             // too must be stored at its full padded length.
             b.pop_back();
             return b;
         }},
        {"bmp negative height", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             // In a BMP a negative height means rows stored top first. This reader does not take
             // that form, and read as unsigned the value would be a height of over four billion.
             Set32(b, 22, static_cast<uint32_t>(-2));
             return b;
         }},
        {"bmp huge width", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             // Two rows of 0x40000000 x 3 bytes come to about 6.4 billion, which would wrap in
             // 32-bit arithmetic to a smaller size.
             Set32(b, 18, 0x40000000);
             return b;
         }},
        {"bmp compressed", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp24();
             // Any value but 0 here announces coded pixels, which must not be read as plain rows.
             Set32(b, 30, 1);
             return b;
         }},
        {"bmp 16 bit", &Bitmap::LoadBMPFromBytes, [] { return Bmp(16, 2, 2, {}, Bytes(8, 0)); }},
        {"bmp 8 bit short palette", &Bitmap::LoadBMPFromBytes,
         [] { return Bmp(8, 2, 2, Bytes(512, 0), Bytes(8, 0)); }},
        {"dds header cut", &Bitmap::LoadDDSFromBytes, [] { return Bytes(100, 0); }},
        {"dds level 0 cut", &Bitmap::LoadDDSFromBytes,
         [] {
             Bytes b = Dds(8, 1, 1);
             b.pop_back();
             return b;
         }},
        {"dds huge", &Bitmap::LoadDDSFromBytes,
         [] {
             Bytes b = Dds(1, 1, 1);
             // With both sides at 0xFFFFFFFF, width x height x 4 overflows even 64 bits, so the
             // check cannot rest on multiplying first.
             Set32(b, 12, 0xFFFFFFFF);
             Set32(b, 16, 0xFFFFFFFF);
             return b;
         }},
        {"dds 64 bit pixels", &Bitmap::LoadDDSFromBytes, [] { return Dds(4, 1, 1, 64); }},
        // Empty images: a width or height of 0 is refused like any impossible size (a TGA
        // of width 0 used to pass a null row to a block copy).
        {"tga width 0", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(0, 2, 0, 4, 24, 0) + Bytes(4, 0); }},
        {"tga height 0 run-length", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(0, 10, 3, 0, 24, 0x20) + Bytes(4, 0); }},
        {"tga colour-mapped width 0", &Bitmap::LoadTGAFromBytes,
         [] { return TgaHeader(1, 1, 0, 2, 8, 0) + Bytes(768, 0); }},
        {"bmp width 0", &Bitmap::LoadBMPFromBytes, [] { return Bmp(24, 0, 2, {}, {}); }},
        {"bmp height 0", &Bitmap::LoadBMPFromBytes, [] { return Bmp(8, 2, 0, BmpPalette(), {}); }},
        {"dds empty", &Bitmap::LoadDDSFromBytes, [] { return Dds(0, 1, 1); }},
        // A palette must lie after the header's own size and before the pixels.
        {"bmp 8 bit header size past the pixels", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp8();
             // The palette would start at 14 + 2000, beyond the pixels at 1078.
             Set32(b, 14, 2000);
             return b;
         }},
        {"bmp 8 bit header size below 40", &Bitmap::LoadBMPFromBytes,
         [] {
             Bytes b = Bmp8();
             // An older 12 byte header has a different layout, so its size is refused and the
             // palette is not looked for at byte 26.
             Set32(b, 14, 12);
             return b;
         }},
        {"bmp 8 bit more than 256 colours", &Bitmap::LoadBMPFromBytes,
         [] { return Bmp(8, 2, 2, BmpPalette() + Bytes(4, 0), Bytes(8, 0), 40, 257); }},
    };
    for (const Damage& c : cases) {
        const Bytes file = c.make();
        // An exact-size copy lets ASan see any read past the end.
        std::vector<uint8_t> exact(file.begin(), file.end());
        Bitmap bitmap;
        // An empty case passes null with size 0, so a reader must look at the size before touching
        // the data.
        EXPECT_EQ((bitmap.*c.reader)(exact.empty() ? nullptr : exact.data(), exact.size()), E_FAIL)
            << c.name;
        EXPECT_EQ(bitmap.pixels, nullptr) << c.name;
        EXPECT_EQ(bitmap.width, 0u) << c.name;
    }
}

TEST(Bitmap, DamagedPs2tFilesGiveWhatIsWhole) {
    // These loads all return S_OK, so the size is the only sign of what was read: width is the
    // expected result, and 0 means that no pixels may exist.
    const struct {
        const char* name;
        std::function<Bytes()> make;
        uint32_t width;
    } cases[] = {
        {"empty", [] { return Bytes(); }, 0},
        {"head cut", [] { return Head(Ps2t(), 9); }, 0},
        {"raw before bmp",
         [] {
             Bytes b;
             // Raw data is of no use before the size is known, and it is not kept for later. The
             // "$BMP" chunk that follows has no data of its own, so the image stays empty.
             PutChunk(b, "$RAW", Bytes(8, 1));
             PutChunk(b, "$BMP", Ps2tHeader(2, 1, 32, 3));
             return b;
         },
         0},
        {"raw too short",
         [] {
             Bytes b;
             // 300 x 300 x 4 needs 360000 bytes and 40 are there. The image is dropped whole
             // instead of being filled in part.
             PutChunk(b, "$BMP", Ps2tHeader(300, 300, 32, 3));
             PutChunk(b, "$RAW", Bytes(40, 1));
             return b;
         },
         0},
        {"body length past end",
         [] {
             Bytes b;
             PutChunk(b, "$BMP", Ps2tHeader(1, 1, 32, 3));
             // The length claims almost 4 GB, but the four bytes that one pixel needs are present,
             // so the image counts as whole. Adding such a length to a 32-bit position would wrap
             // round.
             PutChunk(b, "$RAW", Bytes(4, 1), 0xFFFFFFF0);
             return b;
         },
         1},
        {"bmp body cut",
         [] {
             Bytes b;
             // Three of the six header bytes are there, so neither the height nor the format is
             // known.
             PutChunk(b, "$BMP", Bytes(3, 1));
             PutChunk(b, "$RAW", Bytes(4, 1));
             return b;
         },
         0},
        {"bits larger than the format",
         [] {
             Bytes b;
             // Two pixels of this format take four bytes, which is what the raw chunk holds. Going
             // by the claimed 32 bits would need eight and read past the end.
             PutChunk(b, "$BMP", Ps2tHeader(2, 1, 32, 6)); // A4R4G4B4 claims 32 bits
             PutChunk(b, "$RAW", Bytes(4, 1));
             return b;
         },
         2},
        {"tag without its zero",
         [] {
             Bytes b = Ps2t();
             // The zero after the four letters is part of the tag. Without it the chunk is not
             // recognised, so the raw data that follows has no size to go with.
             b[5 + 16 + 4] = 'X'; // the "$BMP" tag's fifth byte
             return b;
         },
         0},
        {"empty image",
         [] {
             Bytes b;
             // A width of 0 leaves nothing to store, so no buffer is expected even though raw data
             // follows.
             PutChunk(b, "$BMP", Ps2tHeader(0, 3, 32, 3));
             PutChunk(b, "$RAW", Bytes(4, 1));
             return b;
         },
         0},
    };
    for (const auto& c : cases) {
        const Bytes file = c.make();
        std::vector<uint8_t> exact(file.begin(), file.end());
        Bitmap bitmap;
        EXPECT_EQ(bitmap.LoadPS2TFromBytes(exact.empty() ? nullptr : exact.data(), exact.size()),
                  S_OK)
            << c.name;
        EXPECT_EQ(bitmap.width, c.width) << c.name;
        EXPECT_EQ(bitmap.pixels != nullptr, c.width != 0) << c.name;
        if (c.width) {
            // Each case that yields an image supplies four raw bytes, so a larger image would hold
            // pixels that never came from the file.
            EXPECT_LE(bitmap.bytesPerPixel * bitmap.width * bitmap.height, 4u) << c.name;
            // Reads the last pixel only so that a buffer too small for it shows up under ASan; the
            // value does not matter.
            bitmap.GetPixel(c.width - 1, 0);
        }
    }
}

} // namespace
