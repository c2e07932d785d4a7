// The game's ".fnt" bitmap-font file: a 72-byte header and 128 glyph rectangles for
// codes 0-127, then the 128 of codes 128-255 (which a reader of the short form skips).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kFontGlyphCount = 256;

// The header as stored (little-endian).
struct SFntHeader {
    char textureName[32]; // beside the .fnt file, NUL-terminated
    int32_t cellHeight;   // pixels from one line's top to the next, before the gap
    int32_t extraAdvance; // pixels added to every advance
    int32_t lineGap;      // pixels between lines
    int32_t baseline;     // rows from a cell's top to the baseline (the game skips it)
    int32_t textureWidth; // the texture's size in texels
    int32_t textureHeight;
    uint8_t reserved[16];
};
static_assert(sizeof(SFntHeader) == 72, "the .fnt header is 72 bytes");
static_assert(offsetof(SFntHeader, cellHeight) == 32, ".fnt cell height at 32");
static_assert(offsetof(SFntHeader, extraAdvance) == 36, ".fnt extra advance at 36");
static_assert(offsetof(SFntHeader, lineGap) == 40, ".fnt line gap at 40");
static_assert(offsetof(SFntHeader, baseline) == 44, ".fnt baseline at 44");
static_assert(offsetof(SFntHeader, textureWidth) == 48, ".fnt texture width at 48");
static_assert(offsetof(SFntHeader, textureHeight) == 52, ".fnt texture height at 52");
static_assert(offsetof(SFntHeader, reserved) == 56, ".fnt reserved bytes at 56");

// Texture coordinates of one character cell; a rectangle with uMax 0 is no glyph.
struct SFntGlyph {
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
};

constexpr size_t kFntFileSize = sizeof(SFntHeader) + kFontGlyphCount * 16;
static_assert(kFntFileSize == 4168, "a .fnt file with codes 128-255 is 4168 bytes");

bool Fnt_Write(const std::string& path, const SFntHeader& header,
               const SFntGlyph (&glyphs)[kFontGlyphCount]);
