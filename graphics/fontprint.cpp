// Printing and measuring with a CFont: the pen walk over the text's bytes, the glyph
// quads and the one draw call per print.
#include "graphics/font.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/appstate.h"
#include "graphics/matstack.h"
#include "graphics/texture.h"

namespace {

// Whole pixels of an extent, saturated so that no metric turns into an overflow.
LONG CeilToPixels(float value) {
    // The check runs in double because a float cannot hold 2147483647 exactly, so the upper bound
    // would be off by one.
    const double rounded = std::ceil(static_cast<double>(value));
    // The test is negated so that NaN, which fails every comparison, enters this branch as well
    // and comes out as 0.
    if (!(rounded > -2147483648.0))
        return rounded < 0.0 ? INT32_MIN : 0; // the lowest value, or not a number
    if (rounded > 2147483647.0)
        return INT32_MAX;
    return static_cast<LONG>(rounded);
}

// The buffer must hold at least FONT_TEXT_LENGTH characters. A failed format leaves an empty
// string, which measures as zero and draws nothing.
void FormatInto(char* buffer, const char* format, va_list args) {
    // vsnprintf cuts a longer text at FONT_TEXT_LENGTH - 1 characters and terminates it.
    if (std::vsnprintf(buffer, FONT_TEXT_LENGTH, format, args) < 0)
        buffer[0] = '\0';
}

void PutVertex(ScreenVertex* vertex, float x, float y, float u, float v, D3DCOLOR diffuse,
               D3DCOLOR specular) {
    *vertex = ScreenVertex{x, y, 0.9f, 1.0f, diffuse, specular, u, v};
}

} // namespace

// --- Metrics ---------------------------------------------------------------------------------

int CFont::GlyphFor(unsigned char byte) const {
    // Control bytes have no glyph. AdvancePen handles the tab, and the callers the newline, before
    // they get here.
    if (byte < 32)
        return -1;
    int code = byte;
    // A font may hold capitals only.
    if (glyph[code].uMax - glyph[code].uMin == 0.0f && code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    // The returned code may still lack a glyph, so AdvancePen asks HasGlyph before it lets
    // anything be drawn.
    return code;
}

// Takes a raw byte value as well as a code from GlyphFor: TextWidth passes bytes, so the fall back
// from small letters to capitals is repeated here. The range test comes first because everything
// after it indexes the tables.
float CFont::CharWidth(int code) {
    if (code < 0 || code >= FNT_GLYPH_COUNT)
        return 0.0f;
    // A byte from 128 up without glyph is skipped when drawn, so it takes no room.
    if (code >= FNT_BASE_GLYPH_COUNT && !HasGlyph(code))
        return 0.0f;
    // A space without a glyph uses the font's own space width, and extraAdvance is not added to
    // it.
    if (code == ' ' && !HasGlyph(' '))
        return scale * spaceWidth;
    if (glyph[code].uMax - glyph[code].uMin == 0.0f && code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    // extraAdvance is in unscaled font units: an advance of 10 with an extra of 1 at scale 2 moves
    // the pen by 22.
    return (advance[code] + extraAdvance) * scale;
}

float CFont::LineHeight() {
    return (heightMetric + lineGap) * scale;
}

// Measures a single line, stopping at the newline, so LineStart can pass a pointer into the middle
// of a longer text.
float CFont::TextWidth(const char* literal) {
    float width = 0.0f;
    if (!literal)
        return width;
    for (const char* p = literal; *p && *p != '\n'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '\t')
            width += FONT_TAB_SPACES * CharWidth(' ');
        else if (byte >= 32)
            width += CharWidth(byte);
    }
    return width;
}

float CFont::LineStart(const char* line, float x) {
    switch (align) {
    case FONT_ALIGN_RIGHT:
        return x - TextWidth(line);
    case FONT_ALIGN_CENTRE:
        return x - TextWidth(line) * 0.5f;
    default:
        return x;
    }
}

// One step of the pen, shared by MeasureText and WriteGlyphs so that both walk the text alike.
// Bytes that draw nothing are dealt with completely here and give -1. For a drawable glyph the
// code is returned, and the caller must add CharWidth itself after using the pen position.
int CFont::AdvancePen(unsigned char byte, float* x, float* y) {
    if (byte == '\t') {
        *x += FONT_TAB_SPACES * CharWidth(' ');
        return -1;
    }
    const int code = GlyphFor(byte);
    if (code < 0)
        return -1;
    if (!HasGlyph(code)) {
        // Scaled like the measuring, so that centred and right-aligned text stays put at
        // every scale.
        if (byte == ' ')
            *x += CharWidth(' ');
        return -1;
    }
    // Snapping drops the fraction before each glyph, so it does not build up: with an advance of
    // 7.5 the glyphs start at 0, 7 and 14.
    if (pixelSnap) {
        *x = std::floor(*x);
        *y = std::floor(*y);
    }
    return code;
}

// Keeps the largest right and bottom edge reached by the pen. An empty text stays 0 by 0, while a
// newline at the end already counts the line it opens: "A\n" is two lines high.
void CFont::MeasureText(const char* literal, SIZE* size) {
    size->cx = 0;
    size->cy = 0;
    if (!literal)
        return;
    const float lineHeight = LineHeight();
    float x = 0.0f, y = 0.0f;
    for (const char* p = literal; *p; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            x = 0.0f;
            y += lineHeight;
        } else {
            const int code = AdvancePen(byte, &x, &y);
            if (code >= 0)
                x += CharWidth(code);
        }
        const LONG right = CeilToPixels(x);
        const LONG bottom = CeilToPixels(y + lineHeight);
        if (right > size->cx)
            size->cx = right;
        if (bottom > size->cy)
            size->cy = bottom;
    }
}

// Formats into the same buffer as Print and PrintAt, so whatever text it held before is replaced.
void CFont::MeasureTextf(SIZE* size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    MeasureText(text, size);
}

// Gives the ten digits one common advance, so that a changing number keeps its width. It needs the
// original advances: a second run would find them all equal and set the offsets back to 0.
void CFont::EqualizeDigits() {
    float widest = 0.0f;
    for (int digit = '0'; digit <= '9'; ++digit)
        if (advance[digit] > widest)
            widest = advance[digit];
    for (int digit = '0'; digit <= '9'; ++digit) {
        // The offset must be taken before the advance is overwritten. With a widest digit of 9, a
        // digit of 4 is moved right by trunc(2.5) = 2.
        offsetX[digit] = std::trunc((widest - advance[digit]) * 0.5f);
        advance[digit] = widest;
    }
}

// The position is relative to the view rectangle's corner. DrawText and PrintAt add no such origin
// to theirs.
void CFont::SetScreenPos(float x, float y) {
    penX = static_cast<float>(gViewRect.x) + x;
    penY = static_cast<float>(gViewRect.y) + y;
}

// --- Drawing ---------------------------------------------------------------------------------

void CFont::BuildGlyphQuad(ScreenVertex* out, int code, float x, float y) {
    // A code outside the table (a plain char above 127 turned negative) gives the empty
    // quad of code 0, never a read beside the table.
    if (code < 0 || code >= FNT_GLYPH_COUNT)
        code = 0;
    const FntGlyphRect& rect = glyph[code];
    // A texture size of 0 is replaced by 1, which keeps the half-texel division below finite.
    const float texelsWide = textureWidth ? static_cast<float>(textureWidth) : 1.0f;
    const float texelsHigh = textureHeight ? static_cast<float>(textureHeight) : 1.0f;
    const float left = x + offsetX[code];
    // The rectangle's share of the texture becomes pixels: a width of 0.125 in a texture 256 wide
    // is 32 texels, or 64 pixels at scale 2.
    const float right = left + (rect.uMax - rect.uMin) * texelsWide * scale;
    const float bottom = y + (rect.vMax - rect.vMin) * texelsHigh * scale;
    // Half a texel in, so that each pixel centre samples a texel centre.
    const float halfU = 0.5f / texelsWide, halfV = 0.5f / texelsHigh;
    // Both edges move by the same half texel, so the span of the glyph is unchanged.
    const float u0 = rect.uMin + halfU, u1 = rect.uMax + halfU;
    const float v0 = rect.vMin + halfV, v1 = rect.vMax + halfV;
    ScreenVertex topLeft, topRight, bottomLeft, bottomRight;
    PutVertex(&topLeft, left, y, u0, v0, colour, colour2);
    PutVertex(&topRight, right, y, u1, v0, colour, colour2);
    PutVertex(&bottomLeft, left, bottom, u0, v1, colour, colour2);
    PutVertex(&bottomRight, right, bottom, u1, v1, colour, colour2);
    // Two triangles with the same winding, sharing the edge from bottom left to top right.
    out[0] = topLeft;
    out[1] = topRight;
    out[2] = bottomLeft;
    out[3] = bottomRight;
    out[4] = bottomLeft;
    out[5] = topRight;
}

// Lays out the text from (x, y) and returns the number of quads written. With null vertices
// nothing is written, but the pen still walks to the end, so endX and endY are valid either way.
uint32_t CFont::WriteGlyphs(ScreenVertex* vertices, const char* literal, float x, float y,
                            float* endX, float* endY) {
    uint32_t glyphs = 0;
    float penAtX = LineStart(literal, x), penAtY = y;
    for (const char* p = literal; *p; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            penAtY += LineHeight();
            // Each line is aligned anew from the original x, not from where the last line ended.
            penAtX = LineStart(p + 1, x);
            continue;
        }
        const int code = AdvancePen(byte, &penAtX, &penAtY);
        if (code < 0)
            continue;
        // Glyphs beyond the buffer's capacity are left out, while the pen goes on advancing past
        // them.
        if (vertices && glyphs < FONT_MAX_GLYPHS) {
            BuildGlyphQuad(vertices + glyphs * FONT_VERTICES_PER_GLYPH, code, penAtX, penAtY);
            ++glyphs;
        }
        penAtX += CharWidth(code);
    }
    *endX = penAtX;
    *endY = penAtY;
    return glyphs;
}

// The caller has checked texture and literal for null. The end position is set even when the
// buffer cannot be locked or there is no device.
void CFont::DrawPass(const char* literal, float x, float y, float* endX, float* endY) {
    ScreenVertex* vertices = static_cast<ScreenVertex*>(vertexBuffer.Lock());
    const uint32_t glyphs = WriteGlyphs(vertices, literal, x, y, endX, endY);
    if (!vertices)
        return;
    vertexBuffer.Unlock();
    IDirect3DDevice8* device = gD3DDevice;
    if (!device || glyphs == 0)
        return;
    // The device's state is captured before the font's block changes it, so that applying the
    // saved block after the draw puts it back.
    if (savedStateBlock)
        device->CaptureStateBlock(savedStateBlock);
    if (drawStateBlock)
        device->ApplyStateBlock(drawStateBlock);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    vertexBuffer.Bind();
    device->SetTexture(0, texture->GetDeviceTexture());
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, glyphs * 2);
    if (savedStateBlock)
        device->ApplyStateBlock(savedStateBlock);
}

void CFont::DrawText(const char* literal, float x, float y, int movePen) {
    if (!texture || !literal)
        return;
    float endX = x, endY = y;
    if (shadow) {
        // The shadow's offset grows with the text: a scaled height of 32 gives one pixel per
        // offset unit, 64 gives two.
        const float displace = heightMetric * scale / 32.0f;
        // BuildGlyphQuad reads the colour from the member, so it is swapped for the shadow pass
        // and must be put back before the text itself is drawn over it.
        const D3DCOLOR textColour = colour;
        colour = shadowColour;
        DrawPass(literal, x + shadowOffsetX * displace, y + shadowOffsetY * displace, &endX, &endY);
        colour = textColour;
    }
    // This pass overwrites the end position left by the shadow, so the pen never takes on the
    // shadow's displacement.
    DrawPass(literal, x, y, &endX, &endY);
    if (movePen) {
        penX = endX;
        penY = endY;
    }
}

// The text is not a format, so percent signs print as they are and the length of the format buffer
// does not cut it.
void CFont::PrintText(const char* literal) {
    DrawText(literal, penX, penY, 1);
}

void CFont::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    DrawText(text, penX, penY, 1);
}

// Leaves the pen alone, so a run of Print calls can continue after it.
void CFont::PrintAt(float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    DrawText(text, x, y, 0);
}
