// One font file opened with FreeType, rendered glyph by glyph into coverage bitmaps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A rendered glyph: 8-bit coverage rows, top row first, placed against the pen.
struct SGlyphBitmap {
    int left = 0; // columns from the pen to the bitmap's left edge
    int top = 0;  // rows from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    int advance = 0;           // whole pixels (hinted fonts) ...
    float advanceExact = 0.0f; // ... and the unrounded advance (logos)
    std::vector<uint8_t> coverage;
};

struct SFaceMetrics {
    float ascender = 0.0f;  // pixels above the baseline
    float descender = 0.0f; // pixels below it (positive)
};

class CTypeface {
public:
    CTypeface();
    ~CTypeface();
    CTypeface(const CTypeface&) = delete;
    CTypeface& operator=(const CTypeface&) = delete;

    bool Open(const std::string& path);
    const std::string& Error() const { return error; }

    void SetPixelSize(int pixels);
    SFaceMetrics Metrics() const;

    // The typeface has its own glyph for the character (not the missing-glyph box).
    bool HasCharacter(uint32_t code) const;
    // A character hinted for the screen at the current size (the fonts).
    bool RenderHinted(uint32_t code, SGlyphBitmap* out);
    // A character with exact outlines, rotated by angle (radians, counter-clockwise on
    // screen) and moved by a sub-pixel offset before rendering (the logos).
    bool RenderTransformed(uint32_t code, float angle, float offsetX, float offsetY,
                           SGlyphBitmap* out);
    // Kerning between two characters at the current size, in pixels (0 without a table).
    float Kerning(uint32_t left, uint32_t right) const;

private:
    struct SState;
    std::unique_ptr<SState> state;
    std::string error;
};
