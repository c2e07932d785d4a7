// The bitmap fonts and logos the build sets with FreeType (tools/fontmaker), read from the
// staging folder of the game data the way the game's font loader and TGA reader take
// them: header and glyph table against the texture, the cells, the baseline, the widths
// the menus' layouts need, the logos' sizes and borders, and repeatable output; then each
// font loaded and measured by the game's own CFont. Also writes a contact sheet
// (artifacts/fonts_contact_sheet.png) of every font and logo.
#include "graphics/font.h"
#include "graphics/texture.h"
#include "tests/graphics/resourcetestdevice.h"
#include "tests/support/pngwriter.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(TILTORA_DATA_STAGE) && defined(TILTORA_FONTMAKER) && defined(TILTORA_FONT_FOLDER)

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

const std::string kStage = TILTORA_DATA_STAGE;

// ---- A bounded little-endian reader over a file's bytes.
class CByteReader {
public:
    explicit CByteReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}
    bool Skip(size_t count) {
        if (count > Left())
            return Fail();
        position += count;
        return true;
    }
    bool U8(uint8_t* value) {
        if (Left() < 1)
            return Fail();
        *value = bytes[position++];
        return true;
    }
    bool U16(uint16_t* value) {
        if (Left() < 2)
            return Fail();
        *value = static_cast<uint16_t>(bytes[position] | (bytes[position + 1] << 8));
        position += 2;
        return true;
    }
    bool U32(uint32_t* value) {
        if (Left() < 4)
            return Fail();
        *value = 0;
        for (int i = 3; i >= 0; --i)
            *value = (*value << 8) | bytes[position + size_t(i)];
        position += 4;
        return true;
    }
    bool I32(int32_t* value) {
        uint32_t bits = 0;
        if (!U32(&bits))
            return false;
        *value = static_cast<int32_t>(bits);
        return true;
    }
    bool F32(float* value) {
        uint32_t bits = 0;
        if (!U32(&bits))
            return false;
        std::memcpy(value, &bits, sizeof bits);
        return true;
    }
    bool Bytes(void* out, size_t count) {
        if (count > Left())
            return Fail();
        std::memcpy(out, bytes.data() + position, count);
        position += count;
        return true;
    }
    size_t Left() const { return bytes.size() - position; }

private:
    bool Fail() {
        position = bytes.size();
        return false;
    }
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
};

// ---- A 32-bit TGA as the game reads it (types 2 and 10 are true colour; only the
// uncompressed 32-bit kind is what the tools write). Texels as RGBA, rows top first.
struct STga {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint32_t At(int x, int y) const { // 0xAARRGGBB
        const uint8_t* t = &rgba[(size_t(y) * width + x) * 4];
        return (uint32_t(t[3]) << 24) | (uint32_t(t[0]) << 16) | (uint32_t(t[1]) << 8) | t[2];
    }
    uint8_t Alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

bool ReadTga(const std::string& path, STga* out, std::string* why) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    CByteReader reader(bytes);
    uint8_t idLength = 0, mapType = 0, imageType = 0, depth = 0, descriptor = 0;
    uint16_t width = 0, height = 0;
    if (!reader.U8(&idLength) || !reader.U8(&mapType) || !reader.U8(&imageType) ||
        !reader.Skip(9) || !reader.U16(&width) || !reader.U16(&height) || !reader.U8(&depth) ||
        !reader.U8(&descriptor) || !reader.Skip(idLength)) {
        *why = "short header";
        return false;
    }
    if (mapType != 0 || imageType != 2 || depth != 32) {
        *why = "not an uncompressed 32-bit true-colour TGA";
        return false;
    }
    if ((descriptor & 0x0F) != 8) {
        *why = "alpha bits are not 8";
        return false;
    }
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    if (!reader.Bytes(bgra.data(), bgra.size())) {
        *why = "short pixel data";
        return false;
    }
    out->width = width;
    out->height = height;
    out->rgba.resize(bgra.size());
    const bool topFirst = (descriptor & 0x20) != 0;
    for (int y = 0; y < height; ++y) {
        const int row = topFirst ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const uint8_t* in = &bgra[(size_t(row) * width + x) * 4];
            uint8_t* texel = &out->rgba[(size_t(y) * width + x) * 4];
            texel[0] = in[2];
            texel[1] = in[1];
            texel[2] = in[0];
            texel[3] = in[3];
        }
    }
    return true;
}

// ---- The ".fnt" file and the metrics the game's font loader derives from it.
struct SGlyphRect {
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
};

struct SFont {
    std::string textureName;
    int32_t cellHeight = 0, extraAdvance = 0, lineGap = 0, baseline = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    SGlyphRect glyph[256]; // codes 128-255 from the second table, when the file has it
    bool hasHighTable = false;
    STga texture;

    bool Exists(int code) const { return glyph[code].uMax != 0.0f; }
    // Texel rectangle of a glyph cell (spare row included).
    int X0(int code) const { return int(std::lround(glyph[code].uMin * textureWidth)); }
    int X1(int code) const { return int(std::lround(glyph[code].uMax * textureWidth)); }
    int Y0(int code) const { return int(std::lround(glyph[code].vMin * textureHeight)); }
    int Y1(int code) const { return int(std::lround(glyph[code].vMax * textureHeight)); }
    float Advance(int code) const {
        return (glyph[code].uMax - glyph[code].uMin) * static_cast<float>(textureWidth);
    }
    float LineHeight() const { return static_cast<float>(cellHeight + lineGap); }
    // The loader's CharWidth at scale 1: a space without glyph is half a cell, a missing
    // lower-case letter takes its capital.
    float CharWidth(int code) const {
        if (code == ' ' && !Exists(' '))
            return static_cast<float>(cellHeight) * 0.5f;
        if (Advance(code) == 0.0f && code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        return Advance(code) + static_cast<float>(extraAdvance);
    }
    // The loader's MeasureText width (pixel snap on, scale 1).
    int MeasureWidth(const std::string& text) const {
        float x = 0.0f;
        int width = 0;
        for (unsigned char c : text) {
            if (c == '\n')
                x = 0.0f;
            else if (c == '\t')
                x += 4.0f * CharWidth(' ');
            else if (c >= 32 && (c < 128 || Exists(c)))
                x = std::floor(x) + CharWidth(c);
            width = std::max(width, int(std::ceil(x)));
        }
        return width;
    }
};

bool ReadFont(const std::string& fntPath, SFont* font, std::string* why) {
    const std::vector<uint8_t> bytes = ReadFileBytes(fntPath);
    if (bytes.size() < 2120) {
        *why = "shorter than 2120 bytes";
        return false;
    }
    CByteReader reader(bytes);
    char name[32];
    reader.Bytes(name, sizeof name);
    if (std::memchr(name, 0, sizeof name) == nullptr) {
        *why = "texture name not terminated";
        return false;
    }
    font->textureName = name;
    int32_t notRead = 0;
    reader.I32(&font->cellHeight);
    reader.I32(&font->extraAdvance);
    reader.I32(&font->lineGap);
    reader.I32(&font->baseline);
    reader.I32(&font->textureWidth);
    reader.I32(&font->textureHeight);
    for (int i = 0; i < 4; ++i)
        reader.I32(&notRead);
    // The second table (codes 128-255) is there only in a file that holds all of it.
    font->hasHighTable = bytes.size() >= 2120 + 128 * 16;
    const int tables = font->hasHighTable ? 256 : 128;
    for (int code = 0; code < tables; ++code) {
        SGlyphRect& rect = font->glyph[code];
        if (!reader.F32(&rect.uMin) || !reader.F32(&rect.vMin) || !reader.F32(&rect.uMax) ||
            !reader.F32(&rect.vMax)) {
            *why = "short glyph table";
            return false;
        }
    }
    // The loader finds the texture in the .fnt file's own folder.
    const std::string texturePath = (fs::path(fntPath).parent_path() / font->textureName).string();
    return ReadTga(texturePath, &font->texture, why);
}

struct SFontCase {
    const char* name;
    const char* path;
    int minLineHeight, maxLineHeight;
};

// The fonts as the game opens them; line heights the layouts that use them allow:
// big for 44-row buttons whose caption sits 12 rows above the centre, small for 20-row
// player lists and two lines inside a 72-row level row, tooltips for small boxes.
const SFontCase kFonts[] = {
    {"Big", "Tmap/_fontBig.fnt", 22, 28},
    {"Small", "Tmap/_fontSmall.fnt", 16, 20},
    {"Tip", "Tmap/_fonttip.fnt", 12, 18},
};

bool IsPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

class FontDataTest : public ::testing::TestWithParam<SFontCase> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ReadFont(kStage + "/" + GetParam().path, &font, &why))
            << GetParam().path << ": " << why;
    }
    SFont font;
};

TEST_P(FontDataTest, HeaderStatesItsTexture) {
    EXPECT_EQ(font.textureWidth, font.texture.width);
    EXPECT_EQ(font.textureHeight, font.texture.height);
    EXPECT_TRUE(IsPowerOfTwo(font.texture.width) && IsPowerOfTwo(font.texture.height));
    // Within the size cap of cards with little texture memory, so it is never scaled.
    EXPECT_LE(font.texture.width, 256);
    EXPECT_LE(font.texture.height, 256);
    EXPECT_GE(font.LineHeight(), GetParam().minLineHeight);
    EXPECT_LE(font.LineHeight(), GetParam().maxLineHeight);
    EXPECT_GT(font.baseline, 0);
    EXPECT_LT(font.baseline, font.cellHeight);
}

// The bytes above 127 the fonts hold: the ellipsis (cp1252 0x85) the level browser's
// last locked row ends with.
const int kHighCodes[] = {0x85};

bool IsHighCode(int code) {
    return std::find(std::begin(kHighCodes), std::end(kHighCodes), code) != std::end(kHighCodes);
}

TEST_P(FontDataTest, EveryDrawnCharacterHasAWholeCell) {
    const float texelU = 1.0f / static_cast<float>(font.textureWidth);
    EXPECT_TRUE(font.hasHighTable);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        if (code < 32 || (code >= 128 && !IsHighCode(code))) {
            EXPECT_FALSE(font.Exists(code)); // control bytes are never drawn
            continue;
        }
        ASSERT_TRUE(font.Exists(code));
        const SGlyphRect& rect = font.glyph[code];
        // Whole texels, inside the texture.
        EXPECT_FLOAT_EQ(rect.uMin * font.textureWidth, float(font.X0(code)));
        EXPECT_FLOAT_EQ(rect.vMax * font.textureHeight, float(font.Y1(code)));
        EXPECT_GE(font.X0(code), 0);
        EXPECT_GE(font.Y0(code), 0);
        EXPECT_LE(font.X1(code), font.textureWidth);
        EXPECT_LE(font.Y1(code), font.textureHeight);
        EXPECT_GE(rect.uMax - rect.uMin, texelU);
        // A line's rows plus the spare row the loader drops.
        EXPECT_EQ(font.Y1(code) - font.Y0(code), font.cellHeight + 1);
        for (int x = font.X0(code); x < font.X1(code); ++x)
            EXPECT_EQ(font.texture.Alpha(x, font.Y1(code) - 1), 0) << "spare row inked";
    }
}

TEST_P(FontDataTest, CellsNeitherOverlapNorTouchStrayInk) {
    std::vector<int> owner(size_t(font.textureWidth) * font.textureHeight, -1);
    for (int code = 32; code < 256; ++code)
        if (font.Exists(code))
            for (int y = font.Y0(code); y < font.Y1(code); ++y)
                for (int x = font.X0(code); x < font.X1(code); ++x) {
                    int& cell = owner[size_t(y) * font.textureWidth + x];
                    ASSERT_EQ(cell, -1) << "cells " << cell << " and " << code << " overlap";
                    cell = code;
                }
    // Ink only inside cells, and white everywhere: the game tints text with the vertex
    // colour, and filtering a scaled glyph blends in the transparent texels around it.
    for (int y = 0; y < font.textureHeight; ++y)
        for (int x = 0; x < font.textureWidth; ++x) {
            const uint32_t texel = font.texture.At(x, y);
            ASSERT_EQ(texel & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
            if (owner[size_t(y) * font.textureWidth + x] == -1) {
                ASSERT_EQ(texel >> 24, 0u) << "ink outside the cells at " << x << "," << y;
            }
        }
    // A texel of transparent padding around every cell.
    for (int code = 32; code < 256; ++code)
        if (font.Exists(code))
            for (int y = font.Y0(code); y < font.Y1(code); ++y) {
                if (font.X0(code) > 0) {
                    EXPECT_EQ(owner[size_t(y) * font.textureWidth + font.X0(code) - 1], -1);
                }
                if (font.X1(code) < font.textureWidth) {
                    EXPECT_EQ(owner[size_t(y) * font.textureWidth + font.X1(code)], -1);
                }
            }
}

// Lowest inked row of a cell, counted from the cell's top; -1 for an empty cell.
int LowestInk(const SFont& font, int code) {
    for (int y = font.Y1(code) - 1; y >= font.Y0(code); --y)
        for (int x = font.X0(code); x < font.X1(code); ++x)
            if (font.texture.Alpha(x, y) > 96)
                return y - font.Y0(code);
    return -1;
}

TEST_P(FontDataTest, LettersStandOnOneBaseline) {
    for (const char c : std::string("HIEFLTZxzmnuv0123456789")) {
        SCOPED_TRACE(c);
        EXPECT_EQ(LowestInk(font, c), font.baseline - 1);
    }
    for (const char c : std::string("gjpqy"))
        EXPECT_GT(LowestInk(font, c), font.baseline) << c << " has no descender";
    EXPECT_EQ(LowestInk(font, ' '), -1) << "the space glyph is inked";
    EXPECT_GT(font.Advance(' '), 0.0f);
    EXPECT_LT(font.Advance(' '), font.cellHeight * 0.5f) << "space as wide as the fallback";
}

// Columns of a cell's row that hold ink, as runs: a dot is one run.
int InkRuns(const SFont& font, int code, int row) {
    int runs = 0;
    bool inRun = false;
    for (int x = font.X0(code); x < font.X1(code); ++x) {
        const bool ink = font.texture.Alpha(x, font.Y0(code) + row) > 96;
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

TEST_P(FontDataTest, TheEllipsisIsThreeDotsOnTheBaseline) {
    const int ellipsis = 0x85;
    ASSERT_TRUE(font.Exists(ellipsis));
    EXPECT_EQ(LowestInk(font, ellipsis), font.baseline - 1);
    EXPECT_EQ(InkRuns(font, ellipsis, font.baseline - 1), 3);
    // Dots, not a line of text: no ink above the lowest quarter of the cell.
    for (int row = 0; row < font.baseline - font.cellHeight / 4; ++row)
        EXPECT_EQ(InkRuns(font, ellipsis, row), 0) << "row " << row;
    // About as wide as three full stops.
    EXPECT_GE(font.Advance(ellipsis), 2.0f * font.Advance('.'));
    EXPECT_LE(font.Advance(ellipsis), 4.0f * font.Advance('.'));
}

TEST_P(FontDataTest, TextMeasuresSanely) {
    // Proportional: a row of W's is wider than a row of i's, both about a cell's height
    // per few characters.
    const int wide = font.MeasureWidth("WWWWWWWWWW");
    const int narrow = font.MeasureWidth("iiiiiiiiii");
    EXPECT_GT(wide, narrow * 2);
    const int sample = font.MeasureWidth("The quick brown fox");
    EXPECT_GT(sample, 19 * font.cellHeight / 4);
    EXPECT_LT(sample, 19 * font.cellHeight * 3 / 4);
    // A tab is four spaces; lines are measured apart.
    EXPECT_EQ(font.MeasureWidth("\tA"), font.MeasureWidth("    A"));
    EXPECT_EQ(font.MeasureWidth("Ab\nAbcdef"), font.MeasureWidth("Abcdef"));
    // Digits: the game screen's timer evens them out, but they should be close already.
    float widest = 0.0f, narrowest = 1e9f;
    for (int c = '0'; c <= '9'; ++c) {
        widest = std::max(widest, font.Advance(c));
        narrowest = std::min(narrowest, font.Advance(c));
    }
    EXPECT_LE(widest - narrowest, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontDataTest, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

SFont LoadFont(const char* path) {
    SFont font;
    std::string why;
    EXPECT_TRUE(ReadFont(kStage + "/" + path, &font, &why)) << path << ": " << why;
    return font;
}

TEST(FontLayoutTest, TextsFitTheLayoutsThatDrawThem) {
    const SFont big = LoadFont("Tmap/_fontBig.fnt");
    const SFont small = LoadFont("Tmap/_fontSmall.fnt");
    const SFont tip = LoadFont("Tmap/_fonttip.fnt");
    struct SFit {
        const SFont* font;
        const char* text;
        int maxWidth;
    };
    const SFit fits[] = {
        // Menu buttons are 178 wide with the caption centred; keep a margin.
        {&big, "Network", 150},
        {&big, "Options", 150},
        {&big, "Play Level", 150},
        // The level-done page's 360-wide column.
        {&big, "Time:  9:59.999", 300},
        {&small, "Global chart position:", 240},
        // The help page's text runs from cx - 200 to the separator at cx + 170.
        {&small, "       Balls have different sizes, masses,", 370},
        {&small, "  Press 'SPACE' or Left Mouse Button to", 370},
        {&small, "   spinning spirals. A floating", 370},
        // A level name beside the icon, from x + 162 to the row's right end.
        {&small, "More levels to be unlocked\x85", 248},
        // Tooltips stand inside an 800-pixel screen.
        {&tip, "NOTE: you need to manually refresh the database", 600},
    };
    for (const SFit& fit : fits)
        EXPECT_LE(fit.font->MeasureWidth(fit.text), fit.maxWidth) << fit.text;
    // Two small lines from 26 rows down fit a 72-row level row; player names stand 20
    // rows apart.
    EXPECT_LE(26 + 2 * small.LineHeight(), 72);
    EXPECT_LE(small.LineHeight(), 20);
    // A big caption 12 rows above a 44-row button's centre stays inside it.
    EXPECT_LE(big.cellHeight, 44 - 2 * (22 - 12) + 12);
}

// ---- Logos.
struct SLogoCase {
    const char* name;
    const char* path;
    int width, height;
    bool opaque; // copied onto the screen without blending
};

// Sizes from where they are drawn: the menu logo at (52, 14) left of the header zone,
// the maker's mark at (46, height - 58) inside the bottom band, the corner logo at
// (width - 272, 16) on the loading screen (an image copied as it is, 16 from the edge).
const SLogoCase kLogos[] = {
    {"GameLogo", "Tmap/tiltoraLogo.tga", 256, 64, false},
    {"SmallMakerLogo", "Tmap/smalldremvologo.tga", 128, 32, false},
    {"CornerMakerLogo", "Tmap/dremvoAngle.tga", 256, 64, true},
};
constexpr uint32_t kLoadingBackground = 0xFFED9D54;

class LogoDataTest : public ::testing::TestWithParam<SLogoCase> {};

TEST_P(LogoDataTest, IsAPowerOfTwoPictureWithACleanBorder) {
    const SLogoCase& logo = GetParam();
    STga picture;
    std::string why;
    ASSERT_TRUE(ReadTga(kStage + "/" + logo.path, &picture, &why)) << logo.path << ": " << why;
    EXPECT_EQ(picture.width, logo.width);
    EXPECT_EQ(picture.height, logo.height);
    EXPECT_TRUE(IsPowerOfTwo(picture.width) && IsPowerOfTwo(picture.height));
    EXPECT_LE(std::max(picture.width, picture.height), 256);
    int inked = 0, opaqueTexels = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t texel = picture.At(x, y);
            const bool border = x < 2 || y < 2 || x >= picture.width - 2 || y >= picture.height - 2;
            if (logo.opaque) {
                ASSERT_EQ(texel >> 24, 0xFFu) << x << "," << y;
                if (border) {
                    ASSERT_EQ(texel, kLoadingBackground) << "border at " << x << "," << y;
                }
                inked += texel != kLoadingBackground;
            } else {
                if (border) {
                    ASSERT_EQ(texel >> 24, 0u) << "border at " << x << "," << y;
                }
                inked += (texel >> 24) != 0;
                opaqueTexels += (texel >> 24) == 0xFF;
            }
        }
    // Lettering covers a fair part of the picture, not a speck and not all of it.
    const int area = picture.width * picture.height;
    EXPECT_GT(inked, area / 8);
    EXPECT_LT(inked, area * 7 / 8);
    if (!logo.opaque) {
        EXPECT_GT(opaqueTexels, area / 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Logos, LogoDataTest, ::testing::ValuesIn(kLogos),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Running the tool again gives the same bytes.
int RunCommand(const std::string& command) {
    return std::system((command + " 2>&1").c_str());
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

TEST(FontMakerTest, OutputRepeatsByteForByte) {
    ScratchDir again("fontmaker_again");
    const std::string tool = Quoted(TILTORA_FONTMAKER);
    const std::string fonts = Quoted(TILTORA_FONT_FOLDER);
    ASSERT_EQ(RunCommand(tool + " fonts " + fonts + " " + Quoted(again.path())), 0);
    ASSERT_EQ(RunCommand(tool + " logos " + fonts + " " + Quoted(again.path())), 0);
    std::vector<std::string> files = {"Tmap/_fontBig.fnt", "Tmap/_fontSmall.fnt",
                                      "Tmap/_fonttip.fnt"};
    for (const SFontCase& font : kFonts) {
        SFont read;
        std::string why;
        ASSERT_TRUE(ReadFont(kStage + "/" + font.path, &read, &why)) << why;
        files.push_back("Tmap/" + read.textureName);
    }
    for (const SLogoCase& logo : kLogos)
        files.push_back(logo.path);
    for (const std::string& file : files) {
        const std::vector<uint8_t> staged = ReadFileBytes(kStage + "/" + file);
        ASSERT_FALSE(staged.empty()) << file;
        EXPECT_EQ(ReadFileBytes(again.File(file)), staged) << file << " differs on a second run";
    }
    // Wrong use is refused, not a crash or a silent success.
    EXPECT_NE(RunCommand(tool + " glyphs " + fonts + " " + Quoted(again.path())), 0);
    EXPECT_NE(RunCommand(tool + " fonts " + Quoted(again.File("no-such-folder")) + " " +
                         Quoted(again.path())),
              0);
}

// ---- The contact sheet: one PNG of every font texture, sample texts drawn the way the
// game draws them, and every logo over the backgrounds it stands on.
struct SSheet {
    int width, height;
    std::vector<uint8_t> rgb;
    SSheet(int width, int height) : width(width), height(height), rgb(size_t(width) * height * 3) {}
    void Blend(int x, int y, uint32_t rgbColour, float alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0.0f)
            return;
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        const uint8_t source[3] = {uint8_t(rgbColour >> 16), uint8_t(rgbColour >> 8),
                                   uint8_t(rgbColour)};
        for (int i = 0; i < 3; ++i)
            p[i] = uint8_t(std::lround(source[i] * alpha + p[i] * (1.0f - alpha)));
    }
    void Fill(int x0, int y0, int w, int h, uint32_t colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Blend(x, y, colour, 1.0f);
    }
    void Checker(int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Blend(x, y, (((x - x0) / 8 + (y - y0) / 8) & 1) ? 0x3A3F47 : 0x2A2E35, 1.0f);
    }
    // A part of the sheet again, enlarged texel for texel, to judge the small sizes.
    void Zoom(int sx, int sy, int w, int h, int dx, int dy, int factor) {
        ASSERT_TRUE(sx >= 0 && sy >= 0 && sx + w <= width && sy + h <= height);
        ASSERT_TRUE(dx >= 0 && dy >= 0 && dx + w * factor <= width && dy + h * factor <= height);
        for (int y = 0; y < h * factor; ++y)
            for (int x = 0; x < w * factor; ++x) {
                const uint8_t* from = &rgb[(size_t(sy + y / factor) * width + sx + x / factor) * 3];
                uint8_t* to = &rgb[(size_t(dy + y) * width + dx + x) * 3];
                std::memmove(to, from, 3);
            }
    }
    void Picture(const STga& picture, int x0, int y0) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t texel = picture.At(x, y);
                Blend(x0 + x, y0 + y, texel & 0xFFFFFF, float(texel >> 24) / 255.0f);
            }
    }
};

// Bilinear alpha of a texture at texel coordinates (texel centres at +0.5).
float SampleAlpha(const STga& texture, float u, float v) {
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float ax = fx - float(ix), ay = fy - float(iy);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, texture.width - 1);
        y = std::clamp(y, 0, texture.height - 1);
        return float(texture.Alpha(x, y)) / 255.0f;
    };
    return (at(ix, iy) * (1 - ax) + at(ix + 1, iy) * ax) * (1 - ay) +
           (at(ix, iy + 1) * (1 - ax) + at(ix + 1, iy + 1) * ax) * ay;
}

// The game's pen walk: whole-pixel pen, one cell per character, the spare row dropped.
void DrawText(SSheet* sheet, const SFont& font, const std::string& text, float x, float y,
              uint32_t colour, float scale = 1.0f) {
    float penX = x, penY = y;
    for (unsigned char c : text) {
        if (c == '\n') {
            penX = x;
            penY += font.LineHeight() * scale;
            continue;
        }
        if (c < 32 || !font.Exists(c))
            continue;
        penX = std::floor(penX);
        penY = std::floor(penY);
        const int w = font.X1(c) - font.X0(c);
        const int h = font.cellHeight;
        const int outW = int(std::lround(w * scale)), outH = int(std::lround(h * scale));
        for (int py = 0; py < outH; ++py)
            for (int px = 0; px < outW; ++px) {
                const float u = float(font.X0(c)) + (float(px) + 0.5f) / scale;
                const float v = float(font.Y0(c)) + (float(py) + 0.5f) / scale;
                const float alpha = SampleAlpha(font.texture, u, v);
                sheet->Blend(int(penX) + px, int(penY) + py, colour, alpha);
            }
        penX += font.CharWidth(c) * scale;
    }
}

TEST(FontContactSheet, WritesOnePictureOfEveryFontAndLogo) {
    const SFont big = LoadFont("Tmap/_fontBig.fnt");
    const SFont small = LoadFont("Tmap/_fontSmall.fnt");
    const SFont tip = LoadFont("Tmap/_fonttip.fnt");
    SSheet sheet(1100, 1145);
    sheet.Fill(0, 0, sheet.width, sheet.height, 0x1C1F24);
    // The textures as they are, on a checker.
    const SFont* fonts[] = {&big, &small, &tip};
    int x = 10;
    for (const SFont* font : fonts) {
        sheet.Checker(x, 10, font->texture.width, font->texture.height);
        sheet.Picture(font->texture, x, 10);
        x += font->texture.width + 10;
    }
    // Texts as the menus draw them, on the menu's orange and on the dark page.
    const uint32_t orange = 0xED9D54;
    sheet.Fill(10, 280, 520, 470, orange);
    sheet.Fill(540, 280, 260, 470, 0x3A2A20);
    DrawText(&sheet, big, "Play  Network  Options", 20, 290, 0xFFFFFF);
    DrawText(&sheet, big, "Welcome\nPlayer One !", 20, 320, 0xFFFFFF);
    DrawText(&sheet, big, "Get Ready...", 20, 380, 0xFFFFFF, 1.5f);
    DrawText(&sheet, big, "Time:  1:05.250", 280, 320, 0x402010);
    DrawText(&sheet, small,
             "How to play?\n\n   Tilt the playfield in order to move\n"
             "   the balls into the finish circles\n   displayed as spinning spirals.",
             20, 430, 0xFFFFFF);
    DrawText(&sheet, small,
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\nabcdefghijklmnopqrstuvwxyz "
             "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
             20, 560, 0x202020);
    DrawText(&sheet, tip, "View local/global records\nof this level.", 20, 620, 0xFFFFFF);
    DrawText(&sheet, tip, "0s   10s   20s   1m30s   1h2m3s", 20, 660, 0x000000);
    DrawText(&sheet, small, "3.456\nPlayer One", 300, 620, 0x6090AC);
    DrawText(&sheet, small, "More levels to be unlocked\x85", 300, 670, 0xFFFFFF);
    DrawText(&sheet, big, "Statistics", 550, 290, 0xFFFFFF);
    DrawText(&sheet, small, "Local chart position:\n(+0:01.250)", 550, 330, 0xFFFFFF);
    DrawText(&sheet, small, "(-1.005)", 550, 380, 0xA9A9A9);
    DrawText(&sheet, tip, "Click here to play the next level.", 550, 420, 0xFFFFFF);
    DrawText(&sheet, big, "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz", 550, 450,
             0xFFFFFF);
    // The logos on the backgrounds they are drawn over, and on a checker.
    int y = 280;
    for (const SLogoCase& logo : kLogos) {
        STga picture;
        std::string why;
        ASSERT_TRUE(ReadTga(kStage + "/" + logo.path, &picture, &why)) << why;
        sheet.Fill(810, y, picture.width + 20, picture.height + 20, orange);
        sheet.Picture(picture, 820, y + 10);
        sheet.Checker(810, y + picture.height + 24, picture.width, picture.height);
        sheet.Picture(picture, 810, y + picture.height + 24);
        y += 2 * picture.height + 40;
    }
    // The small text and the maker's mark three times enlarged.
    sheet.Zoom(20, 470, 290, 60, 10, 760, 3);
    sheet.Zoom(10, 610, 270, 65, 10, 940, 3);
    sheet.Zoom(810, 448, 148, 52, 880, 760, 1);
    sheet.Zoom(810, 448, 70, 52, 880, 830, 3);

    const fs::path folder = fs::current_path() / "artifacts";
    fs::create_directories(folder);
    const std::string path = (folder / "fonts_contact_sheet.png").string();
    const std::vector<uint8_t> png =
        testsupport::EncodePngRgb(sheet.width, sheet.height, sheet.rgb);
    testsupport::WriteFileBytes(path, png);
    EXPECT_EQ(ReadFileBytes(path), png) << path;
}

// ---- Every shipped font loads through the game's font and measures as drawn: the
// texture beside it at the size the header states, the line height of its cell and gap,
// and the widths of known texts as the pen walk above gives them.
class ShippedFontTest : public resourcetest::ResourceDeviceTest,
                        public ::testing::WithParamInterface<SFontCase> {};

TEST_P(ShippedFontTest, LoadsThroughCFontAndMeasures) {
    SFont model;
    std::string why;
    ASSERT_TRUE(ReadFont(kStage + "/" + GetParam().path, &model, &why)) << why;
    // The fixture works in a scratch folder; the game's names are relative, and texture
    // names are at most 63 characters, so the stage is reached relatively too.
    const std::string path =
        (fs::relative(kStage, fs::current_path()) / GetParam().path).generic_string();
    CFont font;
    ASSERT_EQ(font.Load(path.c_str()), S_OK) << path;
    ASSERT_NE(font.texture, nullptr) << "no texture beside " << path;
    EXPECT_EQ(font.texture->width, uint32_t(model.textureWidth));
    EXPECT_EQ(font.textureWidth, uint32_t(model.textureWidth));
    EXPECT_EQ(font.textureHeight, uint32_t(model.textureHeight));
    EXPECT_FLOAT_EQ(font.LineHeight(), model.LineHeight());

    const char* texts[] = {"Play", "Welcome Player One !", "Time:  1:05.250",
                           "View local/global records", "More levels to be unlocked\x85"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SIZE size = {};
        font.MeasureText(text, &size);
        EXPECT_GT(size.cx, 0);
        EXPECT_EQ(size.cx, model.MeasureWidth(text));
        EXPECT_EQ(size.cy, LONG(std::ceil(model.LineHeight())));
        EXPECT_FLOAT_EQ(font.TextWidth(text), float(size.cx));
        // Every character of the text is one glyph of the one draw.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        Recorder()->ClearCalls();
        font.PrintAt(10.0f, 10.0f, "%s", text);
        const std::vector<std::string> draws = Calls("DrawPrimitive(4, 0, ");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(
            draws[0].rfind("DrawPrimitive(4, 0, " + std::to_string(2 * std::strlen(text)) + ",", 0),
            0u)
            << draws[0];
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
    // The ellipsis takes room after the text, as the pen walk gives it.
    SIZE plain = {}, withEllipsis = {};
    font.MeasureText("abc", &plain);
    font.MeasureText("abc\x85", &withEllipsis);
    EXPECT_GT(withEllipsis.cx, plain.cx + 3);
    EXPECT_EQ(withEllipsis.cx, model.MeasureWidth("abc\x85"));
    font.Release();
}

INSTANTIATE_TEST_SUITE_P(Fonts, ShippedFontTest, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#else

TEST(FontDataTest, NeedsTheDataBuild) {
    GTEST_SKIP() << "built without the game data (TILTORA_DATA_STAGE, TILTORA_FONTMAKER)";
}

#endif
