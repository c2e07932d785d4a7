#include "fontatlas.h"

#include "typeface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

const std::vector<SFontStyle>& Font_Styles() {
    // Big: buttons (44 rows, caption 12 rows above the centre), titles, the HUD and the
    // folder names of the level browser: a 24-row cell in bold.
    // Small: list rows, help text and the level browser (two lines at 26 and 46 rows of a
    // 72-row row; player names 20 rows apart): a 20-row line.
    // Tooltip: tooltip boxes (5 pixels of margin) and the replay timeline's labels.
    static const std::vector<SFontStyle> styles = {
        {"Tmap/_fontBig.fnt", "_fontBig.tga", "DejaVuSans-Bold.ttf", 20, 24, 19, 1, 1.0f},
        {"Tmap/_fontSmall.fnt", "_fontSmall.tga", "DejaVuSans.ttf", 14, 18, 14, 2, 0.85f},
        {"Tmap/_fonttip.fnt", "_fonttip.tga", "DejaVuSans.ttf", 12, 15, 12, 1, 0.85f},
    };
    return styles;
}

const std::vector<SHighCharacter>& Font_HighCharacters() {
    static const std::vector<SHighCharacter> characters = {
        {0x85, 0x2026}, // the ellipsis: "More levels to be unlocked..."
    };
    return characters;
}

namespace {

// Transparent texels around every cell keep linear filtering of a scaled glyph from
// picking up its neighbours.
constexpr int kCellPadding = 2;
constexpr int kTextureWidth = 256;
constexpr int kMaxTextureHeight = 256; // the size cap of cards with little memory

struct SCell {
    int code = 0;
    int width = 0; // the advance: the game takes a glyph's width as its advance
    int inkX = 0;  // where the coverage goes in the cell (columns outside are cut)
    int inkY = 0;
    SGlyphBitmap bitmap;
    int x = 0, y = 0; // placed cell
};

uint8_t AlphaOf(uint8_t coverage, float gamma) {
    if (coverage == 0 || coverage == 255 || gamma == 1.0f)
        return coverage;
    const float value = std::pow(static_cast<float>(coverage) / 255.0f, gamma);
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// Coverage at or above this in a column outside the advance is kept by giving the glyph
// a wider cell; fainter fringes are cut, so that spacing stays as the font means it.
constexpr uint8_t kOverhangKept = 64;

// The strongest coverage left of the pen and right of the advance.
void Overhangs(const SGlyphBitmap& bitmap, uint8_t* left, uint8_t* right) {
    *left = 0;
    *right = 0;
    for (int row = 0; row < bitmap.height; ++row)
        for (int column = 0; column < bitmap.width; ++column) {
            const int x = bitmap.left + column;
            const uint8_t value =
                bitmap.coverage[size_t(row) * size_t(bitmap.width) + size_t(column)];
            if (x < 0)
                *left = std::max(*left, value);
            if (x >= bitmap.advance)
                *right = std::max(*right, value);
        }
}

// The cell of byte code, set from the typeface's character unicode.
bool MakeCell(CTypeface* typeface, const SFontStyle& style, int code, uint32_t unicode, SCell* cell,
              std::string* error) {
    cell->code = code;
    if (!typeface->RenderHinted(unicode, &cell->bitmap)) {
        *error = "character " + std::to_string(code) + " does not render";
        return false;
    }
    const SGlyphBitmap& bitmap = cell->bitmap;
    // The game takes a cell's width as the advance and cannot draw left of the pen: a
    // strong hook left of the pen (a 'J') moves the glyph right, strong ink past the
    // advance widens the cell, a faint fringe is cut.
    uint8_t left = 0, right = 0;
    Overhangs(bitmap, &left, &right);
    const int shift = left >= kOverhangKept ? -bitmap.left : 0;
    cell->inkX = bitmap.left + shift;
    cell->width = bitmap.advance + shift;
    if (right >= kOverhangKept)
        cell->width = std::max(cell->width, cell->inkX + bitmap.width);
    cell->inkY = style.baseline - bitmap.top;
    if (bitmap.width > 0 && (cell->inkY < 0 || cell->inkY + bitmap.height > style.cellHeight)) {
        *error = "character " + std::to_string(code) + " does not fit the cell height";
        return false;
    }
    if (cell->width <= 0) {
        *error = "character " + std::to_string(code) + " has no width";
        return false;
    }
    return true;
}

// Rows of cells, left to right; false when they do not fit the texture cap.
bool PlaceCells(std::vector<SCell>* cells, int rowPitch, int* textureHeight) {
    int x = kCellPadding / 2;
    int y = kCellPadding / 2;
    for (SCell& cell : *cells) {
        if (x + cell.width + kCellPadding / 2 > kTextureWidth) {
            x = kCellPadding / 2;
            y += rowPitch;
        }
        cell.x = x;
        cell.y = y;
        x += cell.width + kCellPadding;
    }
    const int used = y + rowPitch;
    int height = 16;
    while (height < used)
        height *= 2;
    *textureHeight = height;
    return height <= kMaxTextureHeight;
}

} // namespace

bool Font_Build(CTypeface* typeface, const SFontStyle& style, SBuiltFont* out, std::string* error) {
    typeface->SetPixelSize(style.pixelSize);
    // ASCII is its own code; the high bytes follow in the order of their list.
    std::vector<SCell> cells;
    for (int code = kFirstFontCode; code <= kLastFontCode; ++code) {
        cells.emplace_back();
        if (!MakeCell(typeface, style, code, static_cast<uint32_t>(code), &cells.back(), error))
            return false;
    }
    for (const SHighCharacter& high : Font_HighCharacters()) {
        // The typeface's missing-character box would stand in silently (as it does for
        // 127, which no text uses); a text's character must be the real one.
        if (!typeface->HasCharacter(high.unicode)) {
            char character[32];
            std::snprintf(character, sizeof character, "U+%04X for byte 0x%02X", high.unicode,
                          static_cast<unsigned>(high.code));
            *error = std::string(style.faceFile) + " has no character " + character;
            return false;
        }
        cells.emplace_back();
        if (!MakeCell(typeface, style, high.code, high.unicode, &cells.back(), error))
            return false;
    }

    // A cell is one row taller than a line: the game drops the last row of every glyph
    // rectangle, so that row stays empty.
    const int cellRows = style.cellHeight + 1;
    int textureHeight = 0;
    if (!PlaceCells(&cells, cellRows + kCellPadding, &textureHeight)) {
        *error = std::string(style.fntPath) + ": the cells do not fit 256 x 256";
        return false;
    }

    out->textureWidth = kTextureWidth;
    out->textureHeight = textureHeight;
    // White texels everywhere: the game tints text with the vertex colour, and the
    // colour of a transparent texel still counts when filtering blends it in.
    out->bgra.assign(size_t(kTextureWidth) * size_t(textureHeight) * 4, 0xFF);
    for (size_t i = 3; i < out->bgra.size(); i += 4)
        out->bgra[i] = 0;
    for (const SCell& cell : cells) {
        const SGlyphBitmap& bitmap = cell.bitmap;
        for (int row = 0; row < bitmap.height; ++row)
            for (int column = 0; column < bitmap.width; ++column) {
                const int cellColumn = cell.inkX + column;
                if (cellColumn < 0 || cellColumn >= cell.width)
                    continue;
                const int tx = cell.x + cellColumn;
                const int ty = cell.y + cell.inkY + row;
                const uint8_t coverage =
                    bitmap.coverage[size_t(row) * size_t(bitmap.width) + size_t(column)];
                out->bgra[(size_t(ty) * kTextureWidth + size_t(tx)) * 4 + 3] =
                    AlphaOf(coverage, style.alphaGamma);
            }
        // Power-of-two denominators: every coordinate is exact in a float.
        SFntGlyph& glyph = out->glyphs[cell.code];
        glyph.uMin = static_cast<float>(cell.x) / kTextureWidth;
        glyph.uMax = static_cast<float>(cell.x + cell.width) / kTextureWidth;
        glyph.vMin = static_cast<float>(cell.y) / static_cast<float>(textureHeight);
        glyph.vMax = static_cast<float>(cell.y + cellRows) / static_cast<float>(textureHeight);
    }

    std::memset(&out->header, 0, sizeof out->header);
    std::strncpy(out->header.textureName, style.textureName, sizeof out->header.textureName - 1);
    out->header.cellHeight = style.cellHeight;
    out->header.extraAdvance = 0;
    out->header.lineGap = style.lineGap;
    out->header.baseline = style.baseline;
    out->header.textureWidth = kTextureWidth;
    out->header.textureHeight = textureHeight;
    return true;
}
