// Builds one bitmap font: every character the game draws, set in a typeface at one size,
// packed as full character cells into a power-of-two texture.
#pragma once

#include "fntwriter.h"

#include <cstdint>
#include <string>
#include <vector>

class CTypeface;

struct SFontStyle {
    const char* fntPath;     // below the output folder, as the game opens it
    const char* textureName; // beside the .fnt file
    const char* faceFile;    // DejaVu file name
    int pixelSize;           // em size in pixels
    int cellHeight;          // rows of a line; the baseline sits at baseline rows down
    int baseline;
    int lineGap;
    float alphaGamma; // coverage^gamma: below 1 thickens small, thin strokes a little
};

// The three fonts of the game, sized for the layouts that draw them.
const std::vector<SFontStyle>& Font_Styles();

struct SBuiltFont {
    SFntHeader header{};
    SFntGlyph glyphs[kFontGlyphCount]{};
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<uint8_t> bgra; // rows top first
};

// Characters 32 to 127 (below 32 only tab and newline mean something, and neither has a
// glyph), and the bytes from 128 up that the game's texts use.
constexpr int kFirstFontCode = 32;
constexpr int kLastFontCode = 127;

// A byte from 128 up and the character it stands for in Windows-1252.
struct SHighCharacter {
    int code;
    uint32_t unicode;
};
// Every byte above 127 in the UI text table (frontend/texttable.cpp). A text that gains
// another one needs it here too, or the game skips it when drawing.
const std::vector<SHighCharacter>& Font_HighCharacters();

bool Font_Build(CTypeface* typeface, const SFontStyle& style, SBuiltFont* out, std::string* error);
