// The bitmap font headless: reading .fnt files (damaged ones included), the metrics and
// the pen walk on a small fixture font, and what a print records on the recording device.
#include "graphics/font.h"

#include "core/appstate.h"
#include "graphics/deviceresource.h"
#include "graphics/texture.h"
#include "platform/d3d8/d3d8record.h"
#include "tests/graphics/fixtures/fontfixture.h"
#include "tests/graphics/resourcetestdevice.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using fontfixture::FntBytes;
using fontfixture::SHeader;
using fontfixture::TgaBytes;

// Parses a fixture built in memory, so the metric tests need neither a file on disk nor a device.
// It uses EXPECT because ASSERT cannot leave a function that returns a value; if the read is
// refused, the caller still gets a FntFile, with the failure on record.
FntFile ReadFixture(const SHeader& header = SHeader(), bool highTable = false) {
    const std::vector<uint8_t> bytes = FntBytes(header, highTable);
    FntFile file = {};
    EXPECT_TRUE(FntFile_Read(bytes.data(), bytes.size(), &file));
    return file;
}

// ---- The file -------------------------------------------------------------------------

TEST(FntFile, ReadsTheHeaderAndTheGlyphTable) {
    std::vector<uint8_t> bytes = FntBytes();
    bytes.resize(bytes.size() + 100, 0xEE); // bytes after the table are not read
    FntFile file = {};
    ASSERT_TRUE(FntFile_Read(bytes.data(), bytes.size(), &file));
    EXPECT_STREQ(file.textureName, "fixture.tga");
    EXPECT_EQ(file.cellHeight, 16);
    EXPECT_EQ(file.extraAdvance, 1);
    EXPECT_EQ(file.lineGap, 2);
    EXPECT_EQ(file.textureWidth, 64);
    EXPECT_EQ(file.textureHeight, 32);
    // The rectangles are fractions of the texture, not texels. 'B' runs from texel 8 to 18, so it
    // is 10 wide. Its vMax is 17 rows for a 16-row cell: the rectangle includes a spare row, which
    // the quad builder has to leave out.
    EXPECT_FLOAT_EQ(file.glyph[static_cast<unsigned char>('B')].uMin, 8.0f / 64);
    EXPECT_FLOAT_EQ(file.glyph[static_cast<unsigned char>('B')].uMax, 18.0f / 64);
    EXPECT_FLOAT_EQ(file.glyph[static_cast<unsigned char>('B')].vMax, 17.0f / 32);
    // The fixture has no glyph for the space. These tests take a uMax of 0 as the sign of a
    // missing glyph, and the space then gets its width from the cell height.
    EXPECT_EQ(file.glyph[static_cast<unsigned char>(' ')].uMax, 0.0f);
}

// Runs the reader over one damaged input after another. Damage to the size, the texture name or a
// header number refuses the whole file, while a bad glyph rectangle costs just that glyph. The
// accepted flag says which of the two a case expects.
TEST(FntFile, DamagedFilesAreRefusedOrClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct SCase {
        const char* name;
        std::function<void(std::vector<uint8_t>*)> damage;
        bool accepted;
    };
    // Makes a damage step that ignores the bytes it is given and rebuilds the file from a changed
    // header, so the rest of the fixture stays valid and the header field alone decides the
    // result.
    auto header = [](std::function<void(SHeader*)> change) {
        return [change](std::vector<uint8_t>* bytes) {
            SHeader h;
            change(&h);
            *bytes = FntBytes(h);
        };
    };
    // Makes a damage step that overwrites one float of one rectangle. The table starts at byte 72,
    // with 16 bytes to a glyph and the fields in the order uMin, vMin, uMax, vMax. For 'B' (66)
    // and field 3 that is 72 + 1056 + 12 = byte 1140.
    auto glyphField = [](int code, int field, float value) {
        return [=](std::vector<uint8_t>* bytes) {
            fontfixture::PutF32(bytes, 72 + size_t(code) * 16 + size_t(field) * 4, value);
        };
    };
    const SCase cases[] = {
        {"empty", [](std::vector<uint8_t>* b) { b->clear(); }, false},
        {"header only", [](std::vector<uint8_t>* b) { b->resize(72); }, false},
        {"one byte short", [](std::vector<uint8_t>* b) { b->resize(2119); }, false},
        {"no texture name", header([](SHeader* h) { h->textureName = ""; }), false},
        {"name climbs out", header([](SHeader* h) { h->textureName = "../secret.tga"; }), false},
        {"name climbs out with backslashes",
         header([](SHeader* h) { h->textureName = "sub\\..\\..\\x.tga"; }), false},
        {"absolute name", header([](SHeader* h) { h->textureName = "/etc/x.tga"; }), false},
        {"name with a drive", header([](SHeader* h) { h->textureName = "C:x.tga"; }), false},
        {"texture width 0", header([](SHeader* h) { h->textureWidth = 0; }), false},
        {"negative texture height", header([](SHeader* h) { h->textureHeight = -32; }), false},
        {"texture wider than any", header([](SHeader* h) { h->textureWidth = 1 << 20; }), false},
        {"negative cell", header([](SHeader* h) { h->cellHeight = -16; }), false},
        {"huge line gap", header([](SHeader* h) { h->lineGap = 1 << 30; }), false},
        {"lowest extra advance", header([](SHeader* h) { h->extraAdvance = INT32_MIN; }), false},
        {"name filling its field", header([](SHeader* h) { h->textureName.assign(32, 'n'); }),
         true},
        {"name with dots inside", header([](SHeader* h) { h->textureName = "a..b/..c.tga"; }),
         true},
        {"glyph not a number", glyphField('A', 0, nan), true},
        {"glyph infinite", glyphField('B', 3, infinity), true},
        {"glyph left of the texture", glyphField('C', 0, -0.5f), true},
        {"glyph below the texture", glyphField('1', 3, 1.5f), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = FntBytes();
        c.damage(&bytes);
        FntFile file = {};
        // A mark that differs from the fixture's cell height of 16. If a refused read had already
        // stored part of its result, the 77 would be gone.
        file.cellHeight = 77;
        // An empty vector may return any pointer from data(), so the empty case passes null
        // explicitly. The reader has to refuse a null pointer with size 0 without touching it.
        const bool read = FntFile_Read(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &file);
        EXPECT_EQ(read, c.accepted);
        if (!read) {
            EXPECT_EQ(file.cellHeight, 77) << "a refused file leaves the result alone";
            continue;
        }
        // A name of 32 characters leaves no room for a terminator in the file's own field. The
        // copy in FntFile must be terminated all the same, or strlen would run on into the members
        // behind it.
        EXPECT_LE(std::strlen(file.textureName), 32u);
        // A glyph that leaves the texture is no glyph; the others stay.
        for (int code = 0; code < FNT_GLYPH_COUNT; ++code) {
            // Walks the whole glyph array, not just the damaged code, because later code
            // multiplies and draws with these values unchecked by the tests. NaN fails both
            // comparisons as well as isfinite, so it cannot slip through.
            const FntGlyphRect& rect = file.glyph[code];
            for (float value : {rect.uMin, rect.vMin, rect.uMax, rect.vMax}) {
                EXPECT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f) << code;
            }
        }
        // '7' is not damaged by any case, so it must still have its glyph. This catches a reader
        // that drops the whole table because of one bad rectangle.
        EXPECT_NE(file.glyph[static_cast<unsigned char>('7')].uMax, 0.0f);
    }
    FntFile file = {};
    std::vector<uint8_t> bytes = FntBytes();
    // The NaN goes into uMin, yet uMax is what gets checked below. A bad field has to clear the
    // rectangle as a whole; clearing the one field would leave a glyph with a wrong left edge.
    glyphField('A', 0, nan)(&bytes);
    ASSERT_TRUE(FntFile_Read(bytes.data(), bytes.size(), &file));
    EXPECT_EQ(file.glyph[static_cast<unsigned char>('A')].uMax, 0.0f);
}

// One table of 128 rectangles takes 128 * 16 = 2048 bytes. A plain file is therefore 72 + 2048 =
// 2120 bytes long, and one with both tables 4168. The file size alone has to tell the reader
// whether the second table is there.
TEST(FntFile, CodesFrom128UpComeOnlyFromTheirWholeTable) {
    const std::vector<uint8_t> extended = FntBytes(SHeader(), true);
    ASSERT_EQ(extended.size(), 4168u);
    struct SCase {
        const char* name;
        size_t size;
        bool highGlyphs;
    } cases[] = {
        {"a plain file", 2120, false},
        // Cut inside the second table: the first still reads, the second is dropped whole.
        {"cut after one high glyph", 2120 + 16 * 6, false},
        {"one byte short of the second table", 4167, false},
        {"the whole second table", 4168, true},
        {"bytes after the second table", 4168 + 100, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = extended;
        // Cuts the extended file or pads it with 0xEE. At 2120 + 96 bytes the first six high
        // rectangles are complete, the ellipsis among them, so a reader that took glyphs one at a
        // time would wrongly find it. The table counts whole or not at all.
        bytes.resize(c.size, 0xEE);
        FntFile file = {};
        ASSERT_TRUE(FntFile_Read(bytes.data(), bytes.size(), &file));
        EXPECT_EQ(file.hasHighGlyphs, c.highGlyphs);
        EXPECT_FLOAT_EQ(file.glyph[static_cast<unsigned char>('B')].uMax, 18.0f / 64);
        // The ellipsis is the second table's sixth rectangle (code 0x85 = 128 + 5).
        EXPECT_FLOAT_EQ(file.glyph[fontfixture::kEllipsis].uMin, c.highGlyphs ? 42.0f / 64 : 0.0f);
        EXPECT_FLOAT_EQ(file.glyph[fontfixture::kEllipsis].uMax, c.highGlyphs ? 51.0f / 64 : 0.0f);
        EXPECT_FLOAT_EQ(file.glyph[0xC9].uMax, c.highGlyphs ? 58.0f / 64 : 0.0f);
        // 0xE9 and 0xFF have no glyph even in the complete second table. They show that a present
        // table does not imply a present glyph, so callers still need to look at the rectangle.
        EXPECT_EQ(file.glyph[0xE9].uMax, 0.0f);
        EXPECT_EQ(file.glyph[0xFF].uMax, 0.0f);
    }
    // A damaged rectangle in the second table is no glyph, as in the first.
    std::vector<uint8_t> bytes = extended;
    // The second table follows directly on the first, so the same formula reaches codes above 127.
    // For 0xC9 (201) it gives 72 + 3216 + 8 = byte 3296, the uMax field, and 1.5 lies beyond the
    // right edge of the texture.
    fontfixture::PutF32(&bytes, 72 + size_t(0xC9) * 16 + 8, 1.5f);
    FntFile file = {};
    ASSERT_TRUE(FntFile_Read(bytes.data(), bytes.size(), &file));
    EXPECT_EQ(file.glyph[0xC9].uMax, 0.0f);
    EXPECT_NE(file.glyph[fontfixture::kEllipsis].uMax, 0.0f);
}

// ---- Metrics and the pen walk (no device) ---------------------------------------------

class FontMetrics : public ::testing::Test {
protected:
    // Passing the width recorded in the file as the width of the real texture keeps the size
    // factor at 1, so the expected numbers in these tests are plain texels. No texture or device
    // is involved.
    void SetUp() override { font.SetMetrics(ReadFixture(), fontfixture::kTextureWidth); }
    CFont font;
};

// A character's width is its glyph's width plus the extra advance of 1: 'A' is 8 + 1 = 9 and 'B'
// is 10 + 1 = 11. A space is half the 16-pixel cell, with no extra advance. TextWidth stops at the
// first line break: "AB\nCCC" gives 20, although the second line would be 21.
TEST_F(FontMetrics, CharacterAndLineWidths) {
    struct SCase {
        const char* text;
        float width;
    } cases[] = {
        {"", 0.0f},
        {"A", 9.0f},
        {"AB", 20.0f},
        {"A B", 28.0f},  // a space without glyph is half a cell
        {"aA", 18.0f},   // a missing lower-case letter measures as its capital
        {"bB", 17.0f},   // one that exists keeps its own width
        {"A\tB", 52.0f}, // a tab is four spaces
        {"AB\nCCC", 20.0f},
        {"A\xC9\xFF"
         "B",
         20.0f}, // bytes 128-255 count nothing
        {"A\x01\x1F"
         "B",
         20.0f},
        {"Z", 1.0f}, // no glyph: only the extra advance
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(font.TextWidth(c.text), c.width) << '"' << c.text << '"';
    }
    EXPECT_FLOAT_EQ(font.CharWidth(' '), 8.0f);
    EXPECT_FLOAT_EQ(font.CharWidth('a'), 9.0f);
    // Code 200 lies inside the glyph table but has no glyph in a plain file, while -3 lies outside
    // it. Both must give 0, without even the extra advance that a missing ASCII glyph such as 'Z'
    // gets.
    EXPECT_FLOAT_EQ(font.CharWidth(200), 0.0f);
    EXPECT_FLOAT_EQ(font.CharWidth(-3), 0.0f);
    EXPECT_FLOAT_EQ(font.LineHeight(), 18.0f);
}

TEST_F(FontMetrics, BytesFrom128UpWithAGlyphMeasureLikeAnyOther) {
    CFont high;
    // The same fixture with the second table added, so a difference between the two fonts can come
    // from the high glyphs alone.
    high.SetMetrics(ReadFixture(SHeader(), true), fontfixture::kTextureWidth);
    struct SCase {
        const char* text;
        float plain, withHighTable;
    } cases[] = {
        {"A\x85", 9.0f, 19.0f},    // the ellipsis: 9 wide, 1 of extra advance
        {"\x85\x85", 0.0f, 20.0f}, //
        {"\xC9", 0.0f, 7.0f},      //
        {"\xE9", 0.0f, 0.0f},      // no glyph, and no borrowing of 0xC9: not ASCII
        {"A\xFF\x80", 9.0f, 9.0f}, // high bytes without glyph count nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(font.TextWidth(c.text), c.plain);
        EXPECT_FLOAT_EQ(high.TextWidth(c.text), c.withHighTable);
        SIZE size = {};
        high.MeasureText(c.text, &size);
        // The widths in this table are whole numbers, so the cast loses nothing and MeasureText,
        // which rounds up, has to agree exactly with TextWidth.
        EXPECT_EQ(size.cx, LONG(c.withHighTable));
    }
    EXPECT_FLOAT_EQ(high.CharWidth(fontfixture::kEllipsis), 10.0f);
    EXPECT_FLOAT_EQ(high.CharWidth(0xE9), 0.0f);
    EXPECT_FLOAT_EQ(font.CharWidth(fontfixture::kEllipsis), 0.0f);
    // A plain char holding 0x85 is negative: no glyph, and no read beside the table.
    const char ellipsis = '\x85';
    EXPECT_FLOAT_EQ(high.CharWidth(ellipsis), 0.0f);
    ScreenVertex quad[6];
    high.BuildGlyphQuad(quad, ellipsis, 10.0f, 0.0f);
    // A code without glyph still fills in a quad, but one with no width. The call below passes the
    // same byte as a positive code and gets the real width of 9, so text bytes have to go through
    // unsigned char before they are used as codes.
    EXPECT_FLOAT_EQ(quad[1].x, quad[0].x);
    high.BuildGlyphQuad(quad, fontfixture::kEllipsis, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(quad[1].x - quad[0].x, 9.0f);
    EXPECT_FLOAT_EQ(quad[0].u, (42.0f + 0.5f) / 64);
}

// The result is the widest line rounded up, and the number of lines times the line height, also
// rounded up. "A." at scale 1.3 is 18 * 1.3 = 23.4 high, so 24. A trailing line break opens
// another line, and an empty string has none. With pixel snap on, the pen is floored before a
// glyph, which can make a line narrower than the plain sum.
TEST_F(FontMetrics, MeasureTextGivesTheWidestLineAndTheLines) {
    struct SCase {
        const char* text;
        float scale;
        int pixelSnap;
        LONG width, height;
    } cases[] = {
        {"", 1.0f, 1, 0, 0},          {"A", 1.0f, 1, 9, 18},
        {"AB\nCCC", 1.0f, 1, 21, 36}, // 16-pixel cell, 2-pixel gap: two lines are 36
        {"CCC\nAB", 1.0f, 1, 21, 36}, {"A\n", 1.0f, 1, 9, 36},
        {"\tA", 1.0f, 1, 41, 18},     {"Z\xE4", 1.0f, 1, 0, 18}, // nothing drawn, but a line
        {"A B", 2.0f, 1, 56, 36},     {"A", 1.5f, 1, 14, 27},    // 13.5 up
        {"AA", 1.5f, 1, 27, 27}, // the pen floored to 13 before the second A
        {"AA", 1.5f, 0, 27, 27}, // 27 exactly
        {"A.", 1.3f, 1, 15, 24}, // floor(11.7) + 3.9 = 14.9
        {"A.", 1.3f, 0, 16, 24}, // 11.7 + 3.9 = 15.6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        font.SetScale(c.scale);
        font.SetPixelSnap(c.pixelSnap);
        // Starting from -1 shows that MeasureText writes both fields even when the answer is 0, as
        // it is for the empty string.
        SIZE size = {-1, -1};
        font.MeasureText(c.text, &size);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
    }
    SIZE size = {};
    font.SetScale(1.0f);
    // The second line, "17", is 5 + 7 = 12 wide, so "AB" with 20 stays the widest. The formatted
    // string is left in the font's own text buffer, which the next formatted call overwrites.
    font.MeasureTextf(&size, "%s%d", "AB\n", 17);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 36);
    EXPECT_STREQ(font.text, "AB\n17");
}

// The factor is the recorded width divided by the real one, here 64 / 32 = 2, and the pixel
// metrics are divided by it. The glyph rectangles need no such change because they are fractions
// of the texture.
TEST_F(FontMetrics, ATextureLoadedAtHalfSizeHalvesTheMetrics) {
    font.SetMetrics(ReadFixture(), fontfixture::kTextureWidth / 2);
    EXPECT_FLOAT_EQ(font.heightMetric, 8.0f);
    EXPECT_FLOAT_EQ(font.lineGap, 1.0f);
    EXPECT_FLOAT_EQ(font.extraAdvance, 0.5f);
    EXPECT_FLOAT_EQ(font.spaceWidth, 4.0f);
    EXPECT_EQ(font.textureWidth, 32u);
    EXPECT_EQ(font.textureHeight, 16u);
    EXPECT_FLOAT_EQ(font.CharWidth('A'), 4.5f);
    ScreenVertex quad[6];
    font.BuildGlyphQuad(quad, 'A', 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(quad[1].x - quad[0].x, 4.0f); // the same glyph, half as wide
}

TEST_F(FontMetrics, AFileClaimingASmallerTextureKeepsFactorOne) {
    // The .fnt says 64 texels, the device made 128: the scale-down factor would be 0.
    font.SetMetrics(ReadFixture(), 128);
    EXPECT_FLOAT_EQ(font.heightMetric, 16.0f);
    EXPECT_EQ(font.textureWidth, 64u);
    EXPECT_FLOAT_EQ(font.CharWidth('A'), 9.0f);
    // And a flat texture divided by a large factor keeps a row.
    SHeader flat;
    // The factor here is 4096 / 256 = 16, and a height of 2 divided by 16 would be 0 in whole
    // numbers. It is held at 1, since texture coordinates worked out by dividing by a height of 0
    // would be infinite or not a number.
    flat.textureWidth = 4096;
    flat.textureHeight = 2;
    font.SetMetrics(ReadFixture(flat), 256);
    EXPECT_EQ(font.textureWidth, 256u);
    EXPECT_EQ(font.textureHeight, 1u);
    EXPECT_TRUE(std::isfinite(font.glyph[static_cast<unsigned char>('A')].vMax));
}

TEST_F(FontMetrics, EqualizedDigitsStandCentredInEqualCells) {
    // Changes the advance and the left offset of the digits but not their texture rectangles, so
    // numbers with the same count of digits come out equally wide and no digit is stretched.
    font.EqualizeDigits();
    EXPECT_FLOAT_EQ(font.CharWidth('1'), 7.0f); // the widest digit is '7' (6 + 1)
    EXPECT_FLOAT_EQ(font.CharWidth('7'), 7.0f);
    EXPECT_FLOAT_EQ(font.offsetX[static_cast<unsigned char>('1')], 1.0f); // (6 - 4) / 2
    EXPECT_FLOAT_EQ(font.offsetX[static_cast<unsigned char>('7')], 0.0f);
    ScreenVertex quad[6];
    // The cell of '1' now runs from 10 to 17. Its 4-pixel glyph starts one pixel in, at 11, and
    // ends at 15.
    font.BuildGlyphQuad(quad, '1', 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(quad[0].x, 11.0f);
    EXPECT_FLOAT_EQ(quad[1].x, 15.0f); // drawn at its own width
}

TEST_F(FontMetrics, AGlyphQuadCoversItsCellButNotTheSpareRow) {
    font.SetColor(0x80FF0000);
    font.SetColor2(0xFF00FF00);
    ScreenVertex quad[6];
    font.BuildGlyphQuad(quad, 'B', 10.0f, 20.0f);
    // Half a texel is added to both coordinates because Direct3D 8 puts pixel centres at whole
    // screen coordinates. At x = 10 the quad then samples u = 8.5 / 64, the middle of texel 8;
    // without the shift it would sample on the border between two texels and the linear filter
    // would blur the glyph.
    const float halfU = 0.5f / 64, halfV = 0.5f / 32;
    const ScreenVertex topLeft = {10,   20, 0.9f, 1, 0x80FF0000, 0xFF00FF00, 8.0f / 64 + halfU,
                                  halfV};
    // The lower edge uses 16 / 32, not the rectangle's vMax of 17 / 32, so the spare row stays out
    // of the quad. The quad is 10 by 16 pixels, one pixel to a texel at scale 1.
    const ScreenVertex bottomRight = {
        20, 36, 0.9f, 1, 0x80FF0000, 0xFF00FF00, 18.0f / 64 + halfU, 16.0f / 32 + halfV};
    // Compares position and texture coordinates with the values given, and depth, rhw and the two
    // colours with a model vertex. Those four do not vary across a glyph, so the same model serves
    // the six corners.
    auto expect = [](const ScreenVertex& got, float x, float y, float u, float v,
                     const ScreenVertex& like) {
        EXPECT_FLOAT_EQ(got.x, x);
        EXPECT_FLOAT_EQ(got.y, y);
        EXPECT_FLOAT_EQ(got.u, u);
        EXPECT_FLOAT_EQ(got.v, v);
        EXPECT_FLOAT_EQ(got.z, like.z);
        EXPECT_FLOAT_EQ(got.rhw, like.rhw);
        EXPECT_EQ(got.diffuse, like.diffuse);
        EXPECT_EQ(got.specular, like.specular);
    };
    const float l = topLeft.x, t = topLeft.y, r = bottomRight.x, b = bottomRight.y;
    const float u0 = topLeft.u, v0 = topLeft.v, u1 = bottomRight.u, v1 = bottomRight.v;
    // (top-left, top-right, bottom-left) and (bottom-right, bottom-left, top-right).
    expect(quad[0], l, t, u0, v0, topLeft);
    // Both triangles run clockwise on the screen, where y points down. The font's state block
    // culls counter-clockwise faces, so swapping two corners here would make half of each glyph
    // vanish.
    expect(quad[1], r, t, u1, v0, topLeft);
    expect(quad[2], l, b, u0, v1, topLeft);
    expect(quad[3], r, b, u1, v1, topLeft);
    expect(quad[4], l, b, u0, v1, topLeft);
    expect(quad[5], r, t, u1, v0, topLeft);
    font.SetScale(2.0f);
    font.BuildGlyphQuad(quad, 'B', 10.0f, 20.0f);
    // The scale grows the quad from its top left corner: 10 + 10 * 2 = 30 and 20 + 16 * 2 = 52.
    // The position itself is not scaled.
    EXPECT_FLOAT_EQ(quad[3].x, 30.0f);
    EXPECT_FLOAT_EQ(quad[3].y, 52.0f);
}

TEST_F(FontMetrics, AFontNeverLoadedMeasuresNothing) {
    CFont empty;
    // Non-zero on purpose: a font without metrics must write zeros into the result, not simply
    // return and leave the caller's old size in place.
    SIZE size = {5, 5};
    empty.MeasureText("Hello\nthere", &size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_FLOAT_EQ(empty.TextWidth("Hello"), 0.0f);
    // There is neither a glyph nor a device here, so Print has to return before it draws or moves
    // the pen.
    empty.Print("%s", "nothing to draw with");
    EXPECT_FLOAT_EQ(empty.penX, 0.0f);
}

// ---- On the recording device ----------------------------------------------------------

class FontOnDevice : public resourcetest::ResourceDeviceTest {
protected:
    void SetUp() override {
        ResourceDeviceTest::SetUp();
        // The recorder belongs to the device that the base class has just set up, so it can be
        // fetched only after that call. The scene is opened here because the prints in these tests
        // draw, and TearDown closes it.
        recorder = Recorder();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    void TearDown() override {
        // The device can be null when the base SetUp failed, and TearDown runs even then. The
        // scene has to end before the base class takes the device down.
        if (device)
            device->EndScene();
        ResourceDeviceTest::TearDown();
    }

    // Writes a .fnt (and, unless empty, its texture) and returns the font's path.
    std::string WriteFont(const std::vector<uint8_t>& fnt,
                          const std::vector<uint8_t>& tga = TgaBytes()) {
        // Some tests call this several times in the same folder. Without the removal, a case that
        // passes an empty texture would still find the file of the case before it and would not
        // test a missing texture at all.
        std::filesystem::remove(folder / "Fonts" / "fixture.tga");
        WriteFile("Fonts/fixture.fnt", fnt);
        if (!tga.empty())
            WriteFile("Fonts/fixture.tga", tga);
        return "Fonts/fixture.fnt";
    }

    void LoadFixture(CFont* font) {
        ASSERT_EQ(font->Load(WriteFont(FntBytes()).c_str()), S_OK);
        ASSERT_NE(font->texture, nullptr);
        // Drops the calls made while loading, such as recording the state blocks, so that a test
        // can count the calls of its own prints from zero.
        recorder->ClearCalls();
    }

    // Keeps the calls in recorded order. Prefixes include the opening bracket so that a call whose
    // name merely begins the same way is not matched.
    std::vector<std::string> CallsStartingWith(const char* prefix) {
        std::vector<std::string> found;
        for (const std::string& call : recorder->Calls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    // The primitive count of the one draw recorded since the last ClearCalls.
    int DrawnTriangles() {
        // Reads the numbers back from the recorded text and returns -1 if there was no draw or its
        // form is different. A glyph is two triangles, so callers compare with twice the number of
        // glyphs. The start must be 0, which Vertices relies on when it reads from the front of
        // the buffer.
        const std::vector<std::string> draws = CallsStartingWith("DrawPrimitive(");
        EXPECT_EQ(draws.size(), 1u);
        int type = 0, start = -1, triangles = -1;
        if (draws.empty() || std::sscanf(draws[0].c_str(), "DrawPrimitive(%d, %d, %d", &type,
                                         &start, &triangles) != 3)
            return -1;
        EXPECT_EQ(type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(start, 0);
        return triangles;
    }

    // The vertices the last print wrote.
    std::vector<ScreenVertex> Vertices(CFont& font, int glyphs) {
        // A glyph takes six vertices, so glyph n starts at index 6n with its top left corner, and
        // its top right corner is at 6n + 1. The result is empty if the buffer cannot be locked,
        // so callers check the size before they index it.
        std::vector<ScreenVertex> vertices(size_t(glyphs) * 6);
        BYTE* data = nullptr;
        IDirect3DVertexBuffer8* buffer = font.vertexBuffer.GetBuffer();
        // Offset 0 with size 0 locks the whole buffer. Anything behind the last print's glyphs may
        // be left from an earlier print, so the caller must pass the number really drawn.
        if (!buffer || FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) {
            ADD_FAILURE() << "no glyph buffer";
            return {};
        }
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(ScreenVertex));
        buffer->Unlock();
        return vertices;
    }

    ID3D8Recorder* recorder = nullptr;
};

TEST_F(FontOnDevice, LoadTakesTheTextureFromTheFontsFolder) {
    CFont font;
    const std::string path = WriteFont(FntBytes());
    ASSERT_EQ(font.Load(path.c_str()), S_OK);
    EXPECT_EQ(std::string(font.name), "CFont(" + path + ")");
    ASSERT_NE(font.texture, nullptr);
    // The file names its texture without a folder. The texture is found beside the .fnt, and the
    // bare name is what the resource keeps.
    EXPECT_STREQ(font.texture->fileName, "fixture.tga");
    EXPECT_EQ(font.texture->levelCount, 1u);
    EXPECT_EQ(font.texture->referenceCount, 1u);
    EXPECT_EQ(font.texture->scope, Resources_ScopeOf(&font)); // released with the font
    EXPECT_EQ(font.deviceState, RESOURCE_STATE_CREATED);
    EXPECT_EQ(font.vertexBuffer.count, unsigned(FONT_VERTEX_COUNT));
    // 0x1C4 is transformed position (0x4), diffuse (0x40), specular (0x80) and one texture
    // coordinate set (0x100). In bytes that is 16 + 4 + 4 + 8 = 32, the stride below. ScreenVertex
    // has to keep this layout, as the device reads the buffer by it.
    EXPECT_EQ(font.vertexBuffer.fvf, 0x1C4u);
    EXPECT_EQ(font.vertexBuffer.stride, 32u);
    EXPECT_NE(font.vertexBuffer.GetBuffer(), nullptr);
    EXPECT_NE(font.drawStateBlock, 0u);
    EXPECT_NE(font.savedStateBlock, 0u);
    EXPECT_FLOAT_EQ(font.heightMetric, 16.0f);
    EXPECT_FLOAT_EQ(font.CharWidth('B'), 11.0f);

    // A second font on the same texture shares it.
    CFont second;
    ASSERT_EQ(second.Load(path.c_str()), S_OK);
    EXPECT_EQ(second.texture, font.texture);
    EXPECT_EQ(font.texture->referenceCount, 2u);
    second.Release();
    EXPECT_EQ(second.texture, nullptr);
    EXPECT_EQ(font.texture->referenceCount, 1u);

    // Kept aside because Release clears the font's own pointer. The Texture object is still there
    // afterwards with a count of 0, but its device texture is gone.
    Texture* texture = font.texture;
    font.Release();
    EXPECT_EQ(texture->referenceCount, 0u);
    EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(font.deviceState, RESOURCE_STATE_NONE);
    EXPECT_EQ(font.vertexBuffer.GetBuffer(), nullptr);
    EXPECT_EQ(font.drawStateBlock, 0u);
}

TEST_F(FontOnDevice, BrokenFilesLoadSafely) {
    struct SCase {
        const char* name;
        std::vector<uint8_t> fnt;
        std::vector<uint8_t> tga;
        HRESULT result;
        bool textured;
    };
    // These headers separate two outcomes. A path out of the folder or an impossible width fails
    // the load, whereas a missing or damaged texture still loads: such a font measures text as
    // usual but must not issue a draw.
    SHeader climbing, wide, narrow, missingTexture;
    climbing.textureName = "../fixture.tga";
    wide.textureWidth = 1 << 24;
    narrow.textureWidth = 32; // smaller than the texture really is: the factor stays 1
    missingTexture.textureName = "nothere.tga";
    std::vector<uint8_t> cut = FntBytes();
    cut.resize(2000);
    const SCase cases[] = {
        {"cut short", cut, TgaBytes(), E_FAIL, false},
        {"empty file", {}, TgaBytes(), E_FAIL, false},
        {"texture outside the folder", FntBytes(climbing), TgaBytes(), E_FAIL, false},
        {"impossible texture width", FntBytes(wide), TgaBytes(), E_FAIL, false},
        {"smaller texture width recorded", FntBytes(narrow), TgaBytes(), S_OK, true},
        {"texture missing", FntBytes(missingTexture), {}, S_OK, false},
        {"texture damaged", FntBytes(), {0, 0, 2, 0, 0}, S_OK, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFont font;
        EXPECT_EQ(font.Load(WriteFont(c.fnt, c.tga).c_str()), c.result);
        EXPECT_EQ(font.texture != nullptr, c.textured);
        SIZE size = {};
        font.MeasureText("AB A\nC", &size);
        if (c.result == E_FAIL) {
            EXPECT_EQ(size.cx, 0);
            EXPECT_EQ(size.cy, 0);
            EXPECT_EQ(font.deviceState, RESOURCE_STATE_NONE);
        } else {
            EXPECT_GT(size.cx, 0);
            EXPECT_EQ(size.cy, 36);
        }
        recorder->ClearCalls();
        font.Print("AB");
        EXPECT_EQ(CallsStartingWith("DrawPrimitive(").size(), c.textured ? 1u : 0u);
        if (c.textured) {
            // The one textured case in the table records a width of 32 for a 64-texel texture. 32
            // / 64 is 0 in whole numbers, so the factor is held at 1 and both the recorded width
            // and the cell height stay as they are.
            EXPECT_EQ(font.textureWidth, 32u);
            EXPECT_FLOAT_EQ(font.heightMetric, 16.0f);
        }
    }
    CFont font;
    EXPECT_EQ(font.Load("Fonts/no such font.fnt"), E_FAIL);
    EXPECT_EQ(font.texture, nullptr);
}

TEST_F(FontOnDevice, APrintIsOneDrawInTheFontsStates) {
    CFont font;
    LoadFixture(&font);
    font.SetPos(5.0f, 7.0f);
    font.Print("A%s", "B C"); // a space without glyph draws nothing
    const std::vector<std::string> calls = recorder->Calls();
    // The order matters. The caller's states must be captured before the font's block is applied,
    // or the last call would put back the font's own states. Three visible glyphs share one draw
    // of six triangles.
    ASSERT_EQ(calls.size(), 8u);
    char line[160];
    std::snprintf(line, sizeof line, "CaptureStateBlock(%u)", font.savedStateBlock);
    EXPECT_EQ(calls[0], line);
    std::snprintf(line, sizeof line, "ApplyStateBlock(%u)", font.drawStateBlock);
    EXPECT_EQ(calls[1], line);
    EXPECT_EQ(calls[2], "SetRenderState(7, 0)"); // no depth test
    EXPECT_EQ(calls[3], "SetVertexShader(0x1c4)");
    EXPECT_EQ(calls[4].rfind("SetStreamSource(0, #", 0), 0u);
    EXPECT_NE(calls[4].find(", 32)"), std::string::npos);
    EXPECT_EQ(calls[5].rfind("SetTexture(0, #", 0), 0u);
    EXPECT_NE(calls[5], "SetTexture(0, #0)");
    EXPECT_EQ(calls[6].rfind("DrawPrimitive(4, 0, 6, fvf 0x1c4", 0), 0u) << calls[6];
    std::snprintf(line, sizeof line, "ApplyStateBlock(%u)", font.savedStateBlock);
    EXPECT_EQ(calls[7], line);
    // The pen moved to the end of the text.
    EXPECT_FLOAT_EQ(font.penX, 5.0f + 9 + 11 + 8 + 7);
    EXPECT_FLOAT_EQ(font.penY, 7.0f);

    // PrintAt leaves the pen; the literal print does not format.
    recorder->ClearCalls();
    font.PrintAt(100.0f, 100.0f, "%s", "CCC");
    EXPECT_EQ(DrawnTriangles(), 6);
    EXPECT_FLOAT_EQ(font.penX, 40.0f);
    recorder->ClearCalls();
    // The percent sign reaches the glyph walk as an ordinary character. Were the text used as a
    // format, "%d" would ask for an argument that was not passed.
    font.PrintText("A%dB"); // '%' and 'd' have no glyph: they neither draw nor advance
    EXPECT_EQ(DrawnTriangles(), 4);
    EXPECT_FLOAT_EQ(font.penX, 40.0f + 9 + 11);
}

TEST_F(FontOnDevice, TheStateBlocksSetTheFontsStatesAndPutTheCallersBack) {
    CFont font;
    LoadFixture(&font);
    // The caller's states before a print...
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    font.PrintAt(0.0f, 0.0f, "AB");
    // ...are there after it.
    DWORD value = 0;
    struct SState {
        D3DRENDERSTATETYPE state;
        DWORD caller, font;
    } states[] = {
        {D3DRS_ALPHABLENDENABLE, FALSE, TRUE},
        {D3DRS_ZENABLE, D3DZB_TRUE, D3DZB_FALSE},
        {D3DRS_CULLMODE, D3DCULL_NONE, D3DCULL_CCW},
        {D3DRS_FOGENABLE, TRUE, FALSE},
    };
    for (const SState& s : states) {
        device->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.caller) << s.state;
    }
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));

    // The draw block holds the font's.
    ASSERT_EQ(device->ApplyStateBlock(font.drawStateBlock), D3D_OK);
    for (const SState& s : states) {
        device->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.font) << s.state;
    }
    // An alpha test of greater than 0 discards fully transparent texels, and the rest are blended
    // by their alpha. Clamped addressing further down keeps the half-texel shift from wrapping
    // round to the opposite edge of the texture.
    const std::pair<D3DRENDERSTATETYPE, DWORD> more[] = {
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ALPHATESTENABLE, TRUE},       {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},   {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_STENCILENABLE, FALSE},        {D3DRS_CLIPPING, TRUE},
    };
    for (const auto& s : more) {
        device->GetRenderState(s.first, &value);
        EXPECT_EQ(value, s.second) << s.first;
    }
    const std::pair<D3DTEXTURESTAGESTATETYPE, DWORD> stage0[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE},    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_DIFFUSE},    {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},    {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},   {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
        {D3DTSS_MIPFILTER, D3DTEXF_NONE},     {D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
        {D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    };
    for (const auto& s : stage0) {
        device->GetTextureStageState(0, s.first, &value);
        EXPECT_EQ(value, s.second) << s.first;
    }
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, font.texture->GetDeviceTexture());
    // GetTexture adds a reference to what it returns, so it has to be given back. Stage 0 is then
    // cleared so that the device does not go on holding the font's texture.
    if (bound)
        bound->Release();
    device->SetTexture(0, nullptr);
}

// Alignment is worked out for one line at a time. Centred, "AB" starts at 100 - 20 / 2 = 90 and
// "C" at 100 - 7 / 2 = 96.5. The second line lies one line height lower, at 50 + 18 = 68.
TEST_F(FontOnDevice, EachLineStartsWhereItsAlignmentPutsIt) {
    CFont font;
    LoadFixture(&font);
    // "AB" is 20 wide, "C" 7; each line about x = 100.
    struct SCase {
        const char* name;
        int align;
        float firstLine, secondLine;
    } cases[] = {
        {"left", FONT_ALIGN_LEFT, 100.0f, 100.0f},
        {"centre", FONT_ALIGN_CENTRE, 90.0f, 96.0f}, // 96.5 floored by the pixel snap
        {"right", FONT_ALIGN_RIGHT, 80.0f, 93.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        font.SetAlign(c.align);
        recorder->ClearCalls();
        font.PrintAt(100.0f, 50.0f, "AB\nC");
        ASSERT_EQ(DrawnTriangles(), 6);
        const std::vector<ScreenVertex> v = Vertices(font, 3);
        ASSERT_EQ(v.size(), 18u);
        EXPECT_FLOAT_EQ(v[0].x, c.firstLine);
        EXPECT_FLOAT_EQ(v[0].y, 50.0f);
        EXPECT_FLOAT_EQ(v[6].x, c.firstLine + 9);
        EXPECT_FLOAT_EQ(v[12].x, c.secondLine);
        EXPECT_FLOAT_EQ(v[12].y, 68.0f);
        if (c.align == FONT_ALIGN_RIGHT) {
            // Each line's right end (with its extra advance) is the pen x.
            EXPECT_FLOAT_EQ(v[6 + 1].x + 1, 100.0f);
            EXPECT_FLOAT_EQ(v[12 + 1].x + 1, 100.0f);
        }
    }
    font.SetAlign(FONT_ALIGN_LEFT);
}

TEST_F(FontOnDevice, AtScaleTwoTheDrawnTextIsAsWideAsItsMeasure) {
    CFont font;
    LoadFixture(&font);
    font.SetScale(2.0f);
    // With the snap on, the pen would be floored on its way and the drawn width could differ from
    // the plain sum that is expected here.
    font.SetPixelSnap(0);
    const char* text = "A B  A";
    SIZE size = {};
    font.MeasureText(text, &size);
    EXPECT_EQ(size.cx, 2 * (9 + 8 + 11 + 8 + 8 + 9));
    font.SetPos(0.0f, 0.0f);
    font.Print("%s", text);
    EXPECT_FLOAT_EQ(font.penX, float(size.cx)); // spaces advance scaled, as they measure

    // Centred about x = 400: the last glyph ends (extra advance included) as far right
    // of 400 as the first starts left of it.
    font.SetAlign(FONT_ALIGN_CENTRE);
    recorder->ClearCalls();
    font.PrintAt(400.0f, 0.0f, "%s", text);
    ASSERT_EQ(DrawnTriangles(), 6);
    const std::vector<ScreenVertex> v = Vertices(font, 3);
    ASSERT_EQ(v.size(), 18u);
    // The text is 106 wide, so it runs from 347 to 453. The last 'A' starts at 347 + 88 = 435 and
    // its quad ends at 451; the extra advance, scaled to 2, makes up the rest.
    const float left = v[0].x, right = v[12 + 1].x + 2 * 1;
    EXPECT_FLOAT_EQ(400.0f - left, right - 400.0f);
    EXPECT_FLOAT_EQ(right - left, float(size.cx));
    font.SetAlign(FONT_ALIGN_LEFT);
}

TEST_F(FontOnDevice, ThePenWalk) {
    CFont font;
    LoadFixture(&font);
    struct SCase {
        const char* name;
        const char* text;
        float x;
        int pixelSnap;
        int glyphs;
        float lastLeft; // x of the last glyph drawn
        float lastU;    // its first texture column
    } cases[] = {
        {"a tab is four spaces", "A\tB", 0.0f, 1, 2, 41.0f, 8.0f},
        {"the pen snaps to whole pixels", "A", 10.7f, 1, 1, 10.0f, 0.0f},
        {"or not", "A", 10.7f, 0, 1, 10.7f, 0.0f},
        {"a missing capital is borrowed", "Ba", 0.0f, 1, 2, 11.0f, 0.0f},
        {"high bytes are not drawn",
         "A\xC9\xE9"
         "B",
         0.0f, 1, 2, 9.0f, 8.0f},
        {"nor control bytes",
         "\x01"
         "A\x7F",
         0.0f, 1, 1, 0.0f, 0.0f},
        {"a glyph the font lacks", "ZA", 0.0f, 1, 1, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        font.SetPixelSnap(c.pixelSnap);
        recorder->ClearCalls();
        font.PrintAt(c.x, 0.0f, "%s", c.text);
        ASSERT_EQ(DrawnTriangles(), 2 * c.glyphs);
        const std::vector<ScreenVertex> v = Vertices(font, c.glyphs);
        ASSERT_FALSE(v.empty());
        // The last glyph's top left vertex shows both how far the pen had come and which glyph was
        // taken. In "Ba" it stands at 11 with texture column 0, which is the capital 'A'. In "ZA"
        // it stands at 0: a glyph the font lacks does not move the pen, although CharWidth gives 1
        // for it.
        const ScreenVertex& last = v[size_t(c.glyphs - 1) * 6];
        EXPECT_FLOAT_EQ(last.x, c.lastLeft);
        EXPECT_FLOAT_EQ(last.u, (c.lastU + 0.5f) / 64);
    }
}

TEST_F(FontOnDevice, AByteFrom128UpIsDrawnWhenTheFontHasItsGlyph) {
    struct SCase {
        const char* name;
        bool highTable;
        int glyphs;
        float penEnd;
    } cases[] = {
        {"a plain file skips it", false, 2, 9 + 11},
        {"the second table draws it", true, 3, 9 + 10 + 11},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFont font;
        ASSERT_EQ(font.Load(WriteFont(FntBytes(SHeader(), c.highTable)).c_str()), S_OK);
        recorder->ClearCalls();
        font.SetPos(0.0f, 0.0f);
        // The literal is split because 'B' is also a hexadecimal digit and would otherwise be read
        // as part of the escape before it. 0xE9 has no glyph in either file, so it adds neither a
        // quad nor an advance.
        font.Print("A\x85\xE9"
                   "B");
        ASSERT_EQ(DrawnTriangles(), 2 * c.glyphs);
        EXPECT_FLOAT_EQ(font.penX, c.penEnd);
        const std::vector<ScreenVertex> v = Vertices(font, c.glyphs);
        ASSERT_EQ(v.size(), size_t(c.glyphs) * 6);
        if (c.highTable) {
            EXPECT_FLOAT_EQ(v[6].x, 9.0f);
            EXPECT_FLOAT_EQ(v[6].u, (42.0f + 0.5f) / 64);
        }
        // The last vertex of a quad is its top right corner, so its u is the right edge of 'B',
        // texel 18, plus the half texel.
        EXPECT_FLOAT_EQ(v.back().u, (18.0f + 0.5f) / 64); // 'B' ends the text
        font.Release();
    }
}

TEST_F(FontOnDevice, OnePrintDrawsAtMost682Glyphs) {
    CFont font;
    LoadFixture(&font);
    const std::string many(700, 'A');
    font.SetPos(0.0f, 0.0f);
    font.Print("%s", many.c_str());
    // 682 glyphs use 682 * 6 = 4092 vertices. The 18 glyphs beyond that are left out of the draw,
    // and a second draw is not started for them.
    EXPECT_EQ(DrawnTriangles(), 2 * 682);
    EXPECT_FLOAT_EQ(font.penX, 700.0f * 9); // the pen still walks the whole text

    // The formatting buffer cuts at 1023 characters.
    const std::string longer(2000, 'C');
    font.PrintAt(0.0f, 0.0f, "%s", longer.c_str());
    EXPECT_EQ(std::strlen(font.text), 1023u);
}

TEST_F(FontOnDevice, ADeviceResetRecordsTheStateBlocksAgain) {
    CFont font;
    LoadFixture(&font);
    // Remembered to show that the block after the reset is a new one. A handle from before the
    // reset must not be applied again, so invalidating deletes both blocks and sets the handles to
    // 0.
    const DWORD before = font.drawStateBlock;
    EXPECT_EQ(Resources_InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(font.drawStateBlock, 0u);
    EXPECT_EQ(font.savedStateBlock, 0u);
    EXPECT_EQ(CallsStartingWith("DeleteStateBlock(").size(), 2u);
    EXPECT_EQ(Resources_RestoreDeviceObjects(), S_OK);
    EXPECT_NE(font.drawStateBlock, 0u);
    EXPECT_NE(font.drawStateBlock, before);
    recorder->ClearCalls();
    font.PrintAt(0.0f, 0.0f, "AB");
    EXPECT_EQ(DrawnTriangles(), 4);
    char line[64];
    std::snprintf(line, sizeof line, "ApplyStateBlock(%u)", font.drawStateBlock);
    // Call 0 captures the caller's states and call 1 applies the font's block, which has to be the
    // newly recorded one.
    EXPECT_EQ(recorder->Calls()[1], line);
}

TEST_F(FontOnDevice, AFontMadeAfterStartUpKeepsItsBufferToItself) {
    // Every resource made while a scope is open belongs to the registry; the font's
    // glyph buffer is part of the font and must not be deleted on its own.
    const ResourceScope scope = Resources_NewScope();
    {
        // The font lives in an inner block so that its unique_ptr destroys it before the scope is
        // freed. By then the registry must hold neither the font nor its buffer, or FreeScope
        // would deal with objects that are already gone.
        auto font = std::make_unique<CFont>();
        EXPECT_EQ(font->owned, RESOURCE_OWNED);
        EXPECT_EQ(font->vertexBuffer.owned, RESOURCE_NOT_OWNED);
        LoadFixture(font.get());
        font->Release();
        EXPECT_EQ(font->vertexBuffer.GetBuffer(), nullptr);
    }
    Resources_FreeScope(scope, 1);
    EXPECT_EQ(gDeviceResources.scopeCounter, 0u);
}

} // namespace
