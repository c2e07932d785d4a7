// Bitmap fonts. A CFont draws text from a ".fnt" file (graphics/fontfile.h) that places
// 128 character cells in a texture. It is a device resource: it keeps its texture through
// the texture manager, owns one vertex buffer for the glyph quads and records two state
// blocks, so that a print is one lock, one draw call, and its states set and put back
// through the blocks instead of call by call.
//
// Fonts are shared global objects: a caller sets colour, alignment, scale and position,
// prints, and puts alignment 0 and colour white back for the next user. Text is bytes in
// Windows-1252; a font holds codes 32-127 and, when its file carries them, glyphs for
// bytes 128-255 (the game's fonts have the ones the UI texts use). A byte whose glyph the
// font lacks is neither drawn nor measured.
#pragma once

#include <cstdint>

#include "graphics/deviceresource.h"
#include "graphics/fontfile.h"
#include "graphics/vertexbuffer.h"
#include "graphics/vertices.h"
#include "platform/d3d8/d3d8.h"

class Texture;

#define FONT_TEXT_LENGTH 1024  // the formatting prints' buffer; longer texts are cut
#define FONT_VERTEX_COUNT 4096 // vertices of the glyph buffer
#define FONT_MAX_GLYPHS 682    // glyphs one print draws (4092 vertices); the rest are dropped
#define FONT_VERTICES_PER_GLYPH 6
#define FONT_TAB_SPACES 4

enum {
    FONT_ALIGN_LEFT = 0,
    FONT_ALIGN_CENTRE = 1, // each line centred about the pen x
    FONT_ALIGN_RIGHT = 2,  // each line ends at the pen x
};

#if defined(__GNUC__)
#define FONT_PRINTF(formatIndex, firstArgument)                                                    \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define FONT_PRINTF(formatIndex, firstArgument)
#endif

class CFont : public CDeviceResource {
public:
    char text[FONT_TEXT_LENGTH] = {}; // what the formatting prints draw or measure
    float heightMetric = 0.0f;        // the cell height in pixels; the pen's y is a line's top
    float lineGap = 0.0f;             // added to heightMetric between lines
    float extraAdvance = 0.0f;        // added to every character's advance
    float spaceWidth = 0.0f;          // half a cell: the width of a space without glyph
    uint32_t textureWidth = 0;        // the texture as loaded (after a size cap)
    uint32_t textureHeight = 0;
    FntGlyphRect glyph[FNT_GLYPH_COUNT] = {}; // uMax 0: no glyph
    float advance[FNT_GLYPH_COUNT] = {};      // pixels: glyph width x textureWidth
    float offsetX[FNT_GLYPH_COUNT] = {};      // added to the pen x when drawn (equal digits)
    VertexBuffer vertexBuffer;                // FONT_VERTEX_COUNT ScreenVertex
    Texture* texture = nullptr;               // from the texture manager; null: draws nothing
    D3DCOLOR colour = 0xFFFFFFFF;             // diffuse of the following text
    D3DCOLOR colour2 = 0xFF000000;            // specular of the following text
    int32_t align = FONT_ALIGN_LEFT;
    // A drop shadow that nothing switches on: drawn first in shadowColour, displaced by
    // shadowOffset x heightMetric x scale / 32 pixels.
    uint32_t shadow = 0;
    D3DCOLOR shadowColour = 0xFF000000;
    float shadowOffsetX = 3.0f;
    float shadowOffsetY = 3.0f;
    float scale = 1.0f;     // multiplies advances, line height and glyph quads
    uint32_t pixelSnap = 1; // the pen is floored to whole pixels before each glyph
    float penX = 0.0f;
    float penY = 0.0f;
    DWORD drawStateBlock = 0;  // the font's states
    DWORD savedStateBlock = 0; // the caller's states, captured before each draw

    CFont();
    ~CFont() override;

    HRESULT RestoreDeviceObjects() override;    // records both state blocks
    HRESULT InvalidateDeviceObjects() override; // deletes them
    void Release() override;                    // gives the texture back, then the base

    // Reads the .fnt file through the file system and loads its texture from the font's
    // folder. E_FAIL when the file cannot be read or is refused: the font then has no
    // texture, draws nothing and measures by zero metrics.
    HRESULT Load(const char* path);
    // The metrics of a read file for a texture the device made loadedTextureWidth texels
    // wide (0: no texture); a texture loaded smaller than the file expects (a size cap)
    // divides them by the ratio.
    void SetMetrics(const FntFile& file, uint32_t loadedTextureWidth);

    // printf-style text at the pen; the pen moves to its end.
    void Print(const char* format, ...) FONT_PRINTF(2, 3);
    // printf-style text at (x, y); the pen stays.
    void PrintAt(float x, float y, const char* format, ...) FONT_PRINTF(4, 5);
    // The text as it is (a '%' in a player's name stays a '%') at the pen, which moves.
    void PrintText(const char* literal);
    // The drawing core: the text at (x, y) in the font's alignment; with movePen the pen
    // ends where the text does.
    void DrawText(const char* literal, float x, float y, int movePen);

    // The extent of a text in whole pixels (the ceiling): the widest line, and the lines'
    // height; {0, 0} for an empty text.
    void MeasureTextf(SIZE* size, const char* format, ...) FONT_PRINTF(3, 4);
    void MeasureText(const char* literal, SIZE* size);
    // Width of the text's first line.
    float TextWidth(const char* literal);
    // Advance of one character (codes 0-255; 0 for other codes and for a code from 128 up
    // that has no glyph).
    float CharWidth(int code);
    float LineHeight();

    void SetColor(D3DCOLOR argb) { colour = argb; }
    void SetColor2(D3DCOLOR argb) { colour2 = argb; }
    void SetScale(float factor) { scale = factor; }
    void SetPixelSnap(int on) { pixelSnap = on ? 1 : 0; }
    void SetAlign(int alignment) { align = alignment; }
    void SetPos(float x, float y) {
        penX = x;
        penY = y;
    }
    // The pen relative to the current view rectangle's origin.
    void SetScreenPos(float x, float y);

    // Gives the digits '0'-'9' the widest digit's advance, each centred in its cell, so
    // that changing numbers (the game's timer) do not shift.
    void EqualizeDigits();

    // The six vertices of one glyph with its top-left pen at (x, y): triangles (top-left,
    // top-right, bottom-left) and (bottom-right, bottom-left, top-right).
    void BuildGlyphQuad(ScreenVertex* out, int code, float x, float y);

private:
    // The glyph a byte draws with: a missing lower-case letter (ASCII only) takes its
    // capital. -1 for the control bytes below 32, which no font draws.
    int GlyphFor(unsigned char byte) const;
    bool HasGlyph(int code) const { return glyph[code].uMax != 0.0f; }
    // x where a line of the text starts, for the alignment about x.
    float LineStart(const char* line, float x);
    // One byte of the pen walk other than a newline: a tab or a space without glyph moves
    // the pen; a byte with a glyph snaps the pen (with pixelSnap) and returns the glyph to
    // draw there, which the caller then advances over. -1 when nothing is drawn.
    int AdvancePen(unsigned char byte, float* x, float* y);
    // Fills the glyph quads of a text (none when vertices is null) and returns how many
    // were written; the pen ends at (*endX, *endY).
    uint32_t WriteGlyphs(ScreenVertex* vertices, const char* literal, float x, float y, float* endX,
                         float* endY);
    // One lock, one draw in the font's states, the caller's states put back.
    void DrawPass(const char* literal, float x, float y, float* endX, float* endY);
    void ClearMetrics();
    void RecordStates();
};

// The shared fonts. gDefaultFont (every window's font at construction) and gDebugFont
// (debug texts, the level editor's labels) are never loaded, so they draw nothing.
extern CFont gFontBig;   // "Tmap/_fontBig.fnt"
extern CFont gFontSmall; // "Tmap/_fontSmall.fnt"
extern CFont gFontTip;   // "Tmap/_fonttip.fnt"
extern CFont gFontTip2;  // "Tmap/_fonttip.fnt" with pixel snap
extern CFont gDefaultFont;
extern CFont gDebugFont;
