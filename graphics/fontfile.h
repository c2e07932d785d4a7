// The ".fnt" bitmap-font file: a 72-byte header naming the font's texture and its line
// metrics, then 128 glyph rectangles in texture coordinates for character codes 0-127.
// A file may carry a second table of 128 rectangles right after the first, for codes
// 128-255 (Windows-1252 characters such as the ellipsis 0x85); readers that know only
// the first table stop before it, so such a file still reads everywhere.
// Fonts can come from downloaded packs, so the reader takes nothing on trust: every read
// is bounded by the bytes really there, and a file whose numbers no font could have is
// refused.
#pragma once

#include <cstddef>
#include <cstdint>

#define FNT_GLYPH_COUNT 256      // codes a font can hold a glyph for
#define FNT_BASE_GLYPH_COUNT 128 // codes 0-127: the table every file has
#define FNT_TEXTURE_NAME_LENGTH 32
#define FNT_HEADER_SIZE 72
#define FNT_FILE_SIZE 2120          // header and the first table: the least a font file holds
#define FNT_EXTENDED_FILE_SIZE 4168 // with the table of codes 128-255

// Limits of a sound font: a texture side no device has, or a cell taller than any
// texture, marks a damaged file.
#define FNT_MAX_TEXTURE_SIDE 65536
#define FNT_MAX_METRIC 65536

// The header as stored, little-endian.
struct FntHeader {
    char textureName[FNT_TEXTURE_NAME_LENGTH]; // beside the .fnt file, NUL-terminated
    int32_t cellHeight;
    int32_t extraAdvance;
    int32_t lineGap;
    int32_t baseline; // written by the font maker, not read by the game
    int32_t textureWidth;
    int32_t textureHeight;
    uint8_t reserved[16];
};
static_assert(sizeof(FntHeader) == FNT_HEADER_SIZE, ".fnt header size");
static_assert(offsetof(FntHeader, cellHeight) == 32, ".fnt cell height");
static_assert(offsetof(FntHeader, extraAdvance) == 36, ".fnt extra advance");
static_assert(offsetof(FntHeader, lineGap) == 40, ".fnt line gap");
static_assert(offsetof(FntHeader, textureWidth) == 48, ".fnt texture width");
static_assert(offsetof(FntHeader, textureHeight) == 52, ".fnt texture height");

// A glyph cell in texture coordinates; uMax 0 means the font has no such glyph.
struct FntGlyphRect {
    float uMin, vMin, uMax, vMax;
};
static_assert(sizeof(FntGlyphRect) == 16, ".fnt glyph rectangle");
static_assert(FNT_HEADER_SIZE + FNT_BASE_GLYPH_COUNT * sizeof(FntGlyphRect) == FNT_FILE_SIZE,
              ".fnt file size");
static_assert(FNT_HEADER_SIZE + FNT_GLYPH_COUNT * sizeof(FntGlyphRect) == FNT_EXTENDED_FILE_SIZE,
              ".fnt file size with codes 128-255");

struct FntFile {
    // The name as stored, cut at its field's end: always terminated here.
    char textureName[FNT_TEXTURE_NAME_LENGTH + 1];
    int32_t cellHeight;
    int32_t extraAdvance;
    int32_t lineGap;
    int32_t textureWidth;
    int32_t textureHeight;
    FntGlyphRect glyph[FNT_GLYPH_COUNT]; // codes 128-255 only from an extended file
    // The file carried the whole table of codes 128-255. A file that ends inside that
    // table keeps none of it: its codes 0-127 read as from a plain file.
    bool hasHighGlyphs;
};

// Reads a .fnt file from its bytes. False, with *out untouched, for a file shorter than
// the glyph table's end, a texture name that is empty or leads out of the font's folder
// (absolute, a drive, or a ".." part), a texture size outside 1..FNT_MAX_TEXTURE_SIDE or
// line metrics beyond +-FNT_MAX_METRIC (the cell height not negative). A glyph rectangle
// that is not finite or leaves the texture (coordinates outside 0..1) becomes no glyph.
// Codes 128-255 get glyphs only from a file of at least FNT_EXTENDED_FILE_SIZE bytes;
// bytes past the tables are not read.
bool FntFile_Read(const uint8_t* data, size_t size, FntFile* out);
