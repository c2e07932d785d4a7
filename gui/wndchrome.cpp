// The window chrome: the nine-slice frame drawn from the edge textures, the outline and
// the caption.
#include <cstring>

#include "core/appstate.h"
#include "graphics/font.h"
#include "graphics/primitives.h"
#include "graphics/sharedbuffers.h"
#include "graphics/texture.h"
#include "gui/wndmgr.h"

namespace {

// Four grid lines each way enclose nine cells: 16 vertices and 3 * 3 * 2 = 18 triangles, or 54
// indices. The builders below and the buffer check in DrawSkinFrame depend on these sizes
// together.
const int kGrid = 4;
const int kVertices = kGrid * kGrid;
const int kTriangles = 18;

// The top and bottom bands share 2 * edge pixels in the proportion of the texture split, so the
// border art keeps its scale: edge 16 and split 0.7 give 22.4 pixels above and 9.6 below. The
// inner columns share u 0.5, and equal splits share one v, so the middle stretches a single texel
// line. Edge 0 collapses the border and leaves only the middle cell. A rectangle narrower than 2 *
// edge makes the inner lines cross.
void BuildFrameGrid(const SGuiRect& r, float edge, float split1, float split2, ScreenVertex* out) {
    const float left = static_cast<float>(r.left), right = static_cast<float>(r.right);
    const float top = static_cast<float>(r.top), bottom = static_cast<float>(r.bottom);
    const float xs[kGrid] = {left, left + edge, right - edge, right};
    const float ys[kGrid] = {top, top + split1 * 2.0f * edge,
                             bottom - (1.0f - split2) * 2.0f * edge, bottom};
    const float us[kGrid] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float vs[kGrid] = {0.0f, split1, split2, 1.0f};
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            ScreenVertex& v = out[row * kGrid + column];
            v.x = xs[column];
            v.y = ys[row];
            v.z = 0.0f;
            v.rhw = 1.0f;
            v.diffuse = gFrameColor;
            v.specular = gFrameSpecular;
            v.u = us[column];
            v.v = vs[row];
        }
    }
}

// Each cell becomes two triangles of the same winding, (b, b + 4, b + 5) and (b, b + 5, b + 1) for
// the first. The last row starts at 8 and reaches 8 + 7 = 15, the final vertex. Here n counts
// indices, not bytes.
void BuildFrameIndices(uint16_t* out) {
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        const uint16_t b = static_cast<uint16_t>(4 * row);
        const uint16_t cell[18] = {b,
                                   static_cast<uint16_t>(b + 4),
                                   static_cast<uint16_t>(b + 5),
                                   b,
                                   static_cast<uint16_t>(b + 5),
                                   static_cast<uint16_t>(b + 1),
                                   static_cast<uint16_t>(b + 1),
                                   static_cast<uint16_t>(b + 5),
                                   static_cast<uint16_t>(b + 6),
                                   static_cast<uint16_t>(b + 1),
                                   static_cast<uint16_t>(b + 6),
                                   static_cast<uint16_t>(b + 2),
                                   static_cast<uint16_t>(b + 2),
                                   static_cast<uint16_t>(b + 6),
                                   static_cast<uint16_t>(b + 7),
                                   static_cast<uint16_t>(b + 2),
                                   static_cast<uint16_t>(b + 7),
                                   static_cast<uint16_t>(b + 3)};
        std::memcpy(out + n, cell, sizeof(cell));
        n += 18;
    }
}

// Copies the grid instead of changing it, so the shadow and the frame can both be written from the
// same one. On false the caller skips the draw, which would otherwise show whatever the buffer
// held before.
bool WriteFrame(const ScreenVertex* grid, float shift) {
    ScreenVertex* data = static_cast<ScreenVertex*>(gFrameVB->Lock());
    if (!data)
        return false;
    for (int i = 0; i < kVertices; ++i) {
        data[i] = grid[i];
        data[i].x += shift;
        data[i].y += shift;
    }
    gFrameVB->Unlock();
    return true;
}

void DrawFramePass(Texture* texture) {
    gD3DDevice->SetTexture(0, texture->GetDeviceTexture());
    gFrameVB->Bind();
    gFrameIB->SetIndices(0);
    gD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kVertices, 0, kTriangles);
}

} // namespace

// Builds the grid once in local memory, then writes and draws it for each pass. Both passes use
// the same vertex buffer, so each draw call has to follow its own WriteFrame. Every early return
// comes before the first device state is changed.
void DrawSkinFrame(const SGuiRect& r, Texture* texture, float edge, Texture* shadowTexture,
                   float shadowOffset) {
    if (!texture || !texture->GetDeviceTexture() || !gD3DDevice || !gFrameVB || !gFrameIB)
        return;
    // The builders write 16 vertices and 54 indices without looking at the buffer sizes, so
    // smaller buffers or another vertex layout must be turned away here.
    if (gFrameVB->count < kVertices || gFrameVB->stride != sizeof(ScreenVertex) ||
        gFrameIB->count < kTriangles * 3)
        return;
    // The window edge's top part is taller than its bottom.
    const float split = texture == gTexWinEdge ? 0.7f : 0.5f;
    ScreenVertex grid[kVertices];
    BuildFrameGrid(r, edge, split, split, grid);
    uint16_t* indices = static_cast<uint16_t*>(gFrameIB->Lock());
    if (!indices)
        return;
    BuildFrameIndices(indices);
    gFrameIB->Unlock();

    gD3DDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    const bool shadowPass =
        shadowTexture && shadowTexture->GetDeviceTexture() && shadowOffset > 0.0f;
    // The shadow goes first so that the frame covers it and only the part shifted right and down
    // shows.
    if (shadowPass && WriteFrame(grid, shadowOffset))
        DrawFramePass(shadowTexture);
    if (WriteFrame(grid, 0.0f))
        DrawFramePass(texture);
    gD3DDevice->SetTexture(0, nullptr);
    // Depth testing is switched on here whatever it was on entry; a caller that had it off must
    // switch it off again.
    gD3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
}

void CGuiWnd::Draw() {
    if ((style & WS_GUI_UNDRAWN) || !parent)
        return;
    // The sunken edge wins over WS_GUI_NOFRAME, and without a shadow texture its offset of 5 has
    // no effect. A plain window passes edge 0 and so gets a flat fill from the middle of the
    // texture, still with the shadow 8 pixels off.
    if (style & WS_GUI_SUNKEN)
        DrawSkinFrame(absRect, gTexClientEdge, 6.0f, nullptr, 5.0f);
    else if (!(style & WS_GUI_NOFRAME))
        DrawSkinFrame(absRect, gTexWinEdge, (style & WS_GUI_THICKFRAME) ? 16.0f : 0.0f,
                      gTexWinEdgeShadow, 8.0f);
    if (style & WS_GUI_OUTLINE) {
        const float l = static_cast<float>(absRect.left), t = static_cast<float>(absRect.top);
        const float r = static_cast<float>(absRect.right), b = static_cast<float>(absRect.bottom);
        if (gD3DDevice) {
            DrawLine2D(l, t, r, t, 0xFF000000);
            DrawLine2D(r, t, r, b, 0xFF000000);
            DrawLine2D(l, t, l, b, 0xFF000000);
            DrawLine2D(l, b, r, b, 0xFF000000);
        }
    }
    if (style & WS_GUI_CAPTION) {
        // Windows start out sharing gDefaultFont, so alignment and colour may be left over from
        // another window's drawing and are set before the text.
        font->SetAlign(FONT_ALIGN_LEFT);
        font->SetColor(gCaptionColor);
        font->DrawText(text, static_cast<float>(absRect.left + 10),
                       static_cast<float>(absRect.top + 1), 0);
        font->SetColor(gGuiTextColor);
    }
}
