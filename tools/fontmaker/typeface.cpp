/*
 * Wraps one FreeType library and one face, and turns characters into coverage bitmaps, advances
 * and kerning. Open has to succeed first, since the other methods use the face unchecked, and a
 * pixel size has to be set before metrics, glyphs or kerning are asked for, as these scale with
 * it. Both render methods load into the face's single glyph slot, rasterise there and copy the
 * result out, so it survives the next load. The transform is state of the face too, so neither
 * method leaves one behind.
 */
#include "typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

struct CTypeface::SState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

CTypeface::CTypeface() : state(new SState) {}

// The face goes before its library: closing the library frees the faces it still holds, which
// would leave this pointer dangling. The null checks cover an object that was not opened.
CTypeface::~CTypeface() {
    if (state->face)
        FT_Done_Face(state->face);
    if (state->library)
        FT_Done_FreeType(state->library);
}

bool CTypeface::Open(const std::string& path) {
    if (FT_Init_FreeType(&state->library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    // On failure the face stays null and the library stays open until the destructor releases it.
    if (FT_New_Face(state->library, path.c_str(), 0, &state->face) != 0) {
        error = "cannot open " + path;
        return false;
    }
    return true;
}

void CTypeface::SetPixelSize(int pixels) {
    FT_Set_Pixel_Sizes(state->face, 0, static_cast<FT_UInt>(pixels));
}

SFaceMetrics CTypeface::Metrics() const {
    // The design metrics scaled exactly; the size's own metrics are rounded outward.
    const FT_Face face = state->face;
    // At 32 pixels per em and 2048 units per em the scale is 1/64: an ascender of 1900 units gives
    // 29.69 pixels, a descender of -500 gives 7.81.
    const float pixelsPerUnit =
        static_cast<float>(face->size->metrics.y_ppem) / static_cast<float>(face->units_per_EM);
    SFaceMetrics metrics;
    metrics.ascender = static_cast<float>(face->ascender) * pixelsPerUnit;
    metrics.descender = -static_cast<float>(face->descender) * pixelsPerUnit;
    return metrics;
}

namespace {

void CopyBitmap(const FT_GlyphSlot slot, SGlyphBitmap* out) {
    const FT_Bitmap& bitmap = slot->bitmap;
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->coverage.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (int row = 0; row < out->height; ++row) {
        // FreeType's rows are pitch bytes apart, which can be more than the width; coverage packs
        // them without padding.
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::memcpy(&out->coverage[static_cast<size_t>(row) * static_cast<size_t>(out->width)],
                    source, static_cast<size_t>(out->width));
    }
}

} // namespace

bool CTypeface::HasCharacter(uint32_t code) const {
    return FT_Get_Char_Index(state->face, code) != 0;
}

bool CTypeface::RenderHinted(uint32_t code, SGlyphBitmap* out) {
    FT_Face face = state->face;
    // Loading applies whatever transform the face holds; two nulls put back the identity and no
    // shift.
    FT_Set_Transform(face, nullptr, nullptr);
    // A character the font lacks gives index 0, which draws the missing-glyph box instead of
    // failing.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Light hinting snaps stems to whole rows only: crisp horizontals, true shapes.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    CopyBitmap(face->glyph, out);
    // The advance is in 1/64 pixel and 32 is half a pixel, so 460 (7.19 pixels) gives 7 and 490
    // (7.66) gives 8.
    out->advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    out->advanceExact = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
    return true;
}

bool CTypeface::RenderTransformed(uint32_t code, float angle, float offsetX, float offsetY,
                                  SGlyphBitmap* out) {
    FT_Face face = state->face;
    // FreeType's y axis points up, the picture's down: a counter-clockwise turn on screen
    // is a counter-clockwise turn in FreeType's space too, with the offset's y negated.
    const double cosine = std::cos(static_cast<double>(angle));
    const double sine = std::sin(static_cast<double>(angle));
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(std::lround(cosine * 65536.0));
    matrix.xy = static_cast<FT_Fixed>(std::lround(-sine * 65536.0));
    matrix.yx = static_cast<FT_Fixed>(std::lround(sine * 65536.0));
    matrix.yy = static_cast<FT_Fixed>(std::lround(cosine * 65536.0));
    FT_Vector delta;
    // The shift is in 1/64 pixel: an offsetY of 0.5, half a pixel down, becomes -32.
    delta.x = static_cast<FT_Pos>(std::lround(static_cast<double>(offsetX) * 64.0));
    delta.y = static_cast<FT_Pos>(std::lround(-static_cast<double>(offsetY) * 64.0));
    FT_Set_Transform(face, &matrix, &delta);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    const FT_Error loadError = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // The loaded outline is already transformed, and resetting before the error check clears the
    // rotation after a failed load too.
    FT_Set_Transform(face, nullptr, nullptr);
    if (loadError != 0)
        return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    CopyBitmap(face->glyph, out);
    out->advanceExact = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
    // The slot's own advance was rotated along with the outline, so the whole-pixel advance is
    // taken from the linear one.
    out->advance = static_cast<int>(std::lround(out->advanceExact));
    return true;
}

float CTypeface::Kerning(uint32_t left, uint32_t right) const {
    FT_Face face = state->face;
    if (!FT_HAS_KERNING(face))
        return 0.0f;
    FT_Vector kerning;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                       FT_KERNING_UNFITTED, &kerning) != 0)
        return 0.0f;
    // Unfitted kerning is not rounded to whole pixels: -96 gives -1.5.
    return static_cast<float>(kerning.x) / 64.0f;
}
