/*
 * Sets text with FreeType and composes it into outlined, shadowed lettering. Lettering_Draw
 * renders the glyph coverage, grows it into a larger canvas with a margin, recolours that for the
 * shadow and the outline, and then blends shadow, outline and fill in that order. Every render
 * opens the font anew from the folder held in gFontFolder, so the folder has to be set first; a
 * font that cannot be opened ends the program with exit code 1.
 */
#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

std::string gFontFolder;

const char* FaceFile(FontFace face) {
    switch (face) {
    case kFontSans:
        return "DejaVuSans.ttf";
    case kFontSansBold:
        return "DejaVuSans-Bold.ttf";
    }
    return "DejaVuSans.ttf";
}

} // namespace

void Lettering_SetFontFolder(const std::string& folder) {
    gFontFolder = folder;
}

Canvas Lettering_Render(const std::string& text, FontFace face, int pixelSize) {
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    const std::string path = gFontFolder + "/" + FaceFile(face);
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &ftFace) != 0) {
        std::fprintf(stderr, "texturemaker: cannot open the font %s\n", path.c_str());
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixelSize));
    // First pass: the pen positions and the inked box; second: the coverage.
    struct Placed {
        int x, y;
    };
    // FreeType metrics are in 1/64 pixel, so the shift yields whole pixels: 1500 becomes 23.
    const int ascender = static_cast<int>(ftFace->size->metrics.ascender >> 6);
    // The box starts inside out, so the first inked glyph sets all four sides.
    int pen = 0, left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    FT_UInt previous = 0;
    std::vector<Placed> places;
    for (unsigned char ch : text) {
        const FT_UInt glyph = FT_Get_Char_Index(ftFace, ch);
        // Kerning moves the pen before the glyph is placed; previous is 0 for the first glyph,
        // which has no partner.
        if (previous && FT_HAS_KERNING(ftFace)) {
            FT_Vector kern;
            FT_Get_Kerning(ftFace, previous, glyph, FT_KERNING_DEFAULT, &kern);
            pen += static_cast<int>(kern.x >> 6);
        }
        FT_Load_Glyph(ftFace, glyph, FT_LOAD_RENDER);
        const FT_GlyphSlot slot = ftFace->glyph;
        // bitmap_top counts upward from the baseline while canvas rows count downward, hence the
        // subtraction.
        const int gx = pen + slot->bitmap_left, gy = ascender - slot->bitmap_top;
        places.push_back({gx, gy});
        // A space has no bitmap and must not stretch the box, but it still gets an entry in places
        // so that the second pass stays in step.
        if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
            left = std::min(left, gx);
            top = std::min(top, gy);
            right = std::max(right, gx + static_cast<int>(slot->bitmap.width));
            bottom = std::max(bottom, gy + static_cast<int>(slot->bitmap.rows));
        }
        pen += static_cast<int>(slot->advance.x >> 6);
        previous = glyph;
    }
    // Text without ink yields a single transparent pixel instead of a canvas of negative size.
    if (right <= left) {
        left = top = 0;
        right = bottom = 1;
    }
    Canvas out(right - left, bottom - top, Rgba{1.0f, 1.0f, 1.0f, 0.0f});
    size_t index = 0;
    for (unsigned char ch : text) {
        // The glyph slot is overwritten by each load, so the glyphs are rendered again now that
        // the canvas size is known.
        FT_Load_Glyph(ftFace, FT_Get_Char_Index(ftFace, ch), FT_LOAD_RENDER);
        const FT_Bitmap& bitmap = ftFace->glyph->bitmap;
        const Placed place = places[index++];
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = place.x - left + static_cast<int>(column);
                const int y = place.y - top + static_cast<int>(row);
                const float value =
                    static_cast<float>(bitmap.buffer[row * bitmap.pitch + column]) / 255.0f;
                Rgba& p = out.At(x, y);
                // Taking the maximum keeps overlapping boxes of neighbouring glyphs from erasing
                // each other's ink.
                p.a = std::max(p.a, value);
            }
        }
    }
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return out;
}

Canvas Lettering_Grow(const Canvas& coverage, float radius, int margin) {
    Canvas out(coverage.width() + 2 * margin, coverage.height() + 2 * margin,
               Rgba{1.0f, 1.0f, 1.0f, 0.0f});
    // The weight below reaches 0 at radius + 1, so this window misses nothing.
    const int reach = static_cast<int>(std::ceil(radius)) + 1;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x - margin + dx, sy = y - margin + dy;
                    if (sx < 0 || sy < 0 || sx >= coverage.width() || sy >= coverage.height()) {
                        continue;
                    }
                    // With radius 2.5 a source pixel at distance 2 counts fully, at 3 by half and
                    // at 3.5 not at all. With radius 0 only the pixel itself counts, which makes a
                    // plain copy with a margin.
                    const float weight = Clamp01(
                        radius + 1.0f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
                    best = std::max(best, coverage.At(sx, sy).a * weight);
                }
            }
            out.At(x, y).a = best;
        }
    }
    return out;
}

void Lettering_Draw(Canvas& canvas, const std::string& text, float cx, float cy,
                    const TextStyle& style) {
    const Canvas glyphs = Lettering_Render(text, style.face, style.pixelSize);
    // Leaves room for the outline and for two blur passes: outline 2.5 with blur 2 gives 3 + 4 + 2
    // = 9.
    const int margin = static_cast<int>(std::ceil(style.outlineWidth)) + style.shadowBlur * 2 + 2;
    // x0 and y0 are the corner of the canvas including its margin, so the glyphs themselves start
    // at x0 + margin.
    const int x0 = static_cast<int>(std::lround(cx - glyphs.width() * 0.5f)) - margin;
    const int y0 = static_cast<int>(std::lround(cy - glyphs.height() * 0.5f)) - margin;
    const Canvas grown = style.outlineWidth > 0.0f
                             ? Lettering_Grow(glyphs, style.outlineWidth, margin)
                             : Lettering_Grow(glyphs, 0.0f, margin);
    if (style.shadowBlur > 0 || style.shadowOffset > 0) {
        // Made from the grown coverage, so the shadow follows the outline and not just the bare
        // letters.
        canvas.Draw(grown.Shadow(style.shadowBlur, style.shadow), x0 + style.shadowOffset,
                    y0 + style.shadowOffset);
    }
    if (style.outlineWidth > 0.0f) {
        canvas.Draw(grown.Shadow(0, style.outline), x0, y0);
    }
    for (int y = 0; y < glyphs.height(); ++y) {
        for (int x = 0; x < glyphs.width(); ++x) {
            const int px = x0 + margin + x, py = y0 + margin + y;
            // The shader gets positions on the target canvas, so a gradient has to be laid out
            // around cy. Without a shader the text is white.
            const Rgba fill = style.fill ? style.fill(static_cast<float>(px) + 0.5f,
                                                      static_cast<float>(py) + 0.5f)
                                         : Rgba{1.0f, 1.0f, 1.0f, 1.0f};
            canvas.Blend(px, py, fill, glyphs.At(x, y).a);
        }
    }
}
