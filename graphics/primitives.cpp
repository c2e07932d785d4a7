// Quads on the table, billboards, screen-space lines, crosses and rectangles, and world
// lines. Quads reuse the one 4-vertex table-quad buffer; everything else draws from the
// stack.
#include "graphics/primitives.h"

#include <cmath>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "graphics/linebatch.h"
#include "graphics/matstack.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"

namespace {

const float kQuarterTurn = 1.5707964f;
const D3DCOLOR kBlackSpecular = 0xFF000000;

// An untextured, unlit world-space vertex: the two ends of a world line.
struct SColourVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
#define COLOURVERTEX_FVF (D3DFVF_XYZ | D3DFVF_DIFFUSE)

PrimitivesKeyQuery gKeyQuery = nullptr;

IDirect3DBaseTexture8* DeviceTextureOf(const Texture* texture) {
    return texture ? texture->GetDeviceTexture() : nullptr;
}

ScreenVertex MakeScreenVertex(float x, float y, float z, D3DCOLOR diffuse, D3DCOLOR specular,
                              float u, float v) {
    return ScreenVertex{x, y, z, 1.0f, diffuse, specular, u, v};
}

// The table quad's four vertices, locked for writing; null when there is no buffer.
TableQuadVertex* LockQuad() {
    if (!gD3DDevice || !gQuadVB || gQuadVB->count < QUADVB_VERTICES)
        return nullptr;
    return static_cast<TableQuadVertex*>(gQuadVB->Lock());
}

void DrawQuad(D3DPRIMITIVETYPE type, Texture* texture) {
    gD3DDevice->SetTransform(D3DTS_WORLD, &gMatCurrent);
    gD3DDevice->SetTexture(0, DeviceTextureOf(texture));
    gQuadVB->Bind();
    gD3DDevice->DrawPrimitive(type, 0, 2);
}

void DrawScreen(D3DPRIMITIVETYPE type, UINT primitives, const ScreenVertex* vertices,
                IDirect3DBaseTexture8* texture) {
    gD3DDevice->SetTexture(0, texture);
    gD3DDevice->SetVertexShader(SCREENVERTEX_FVF);
    gD3DDevice->DrawPrimitiveUP(type, primitives, vertices, sizeof(ScreenVertex));
}

// The screen square of a billboard: centre, depth and half side. False when there is
// nothing to draw.
bool BillboardSquare(Vec3 point, float size, Vec3* centre, float* half) {
    if (!ProjectToScreenIfVisible(centre, point))
        return false;
    Vec3 view = point;
    Mat_TransformPoint(&view, &gMatView);
    // The square a world square of side `size` makes at the point's depth.
    *half = (float)gScreenHeight / (std::tan(gCameraFovY * 0.5f) * view.z) * size * 0.5f;
    return std::isfinite(*half);
}

// Corners (left, bottom), (right, bottom), (right, top), (left, top): one fan.
void PutBillboard(ScreenVertex corners[4], const Vec3& centre, float half, D3DCOLOR diffuse,
                  D3DCOLOR specular) {
    const float left = centre.x - half, right = centre.x + half;
    const float top = centre.y - half, bottom = centre.y + half;
    corners[0] = MakeScreenVertex(left, bottom, centre.z, diffuse, specular, 0.0f, 1.0f);
    corners[1] = MakeScreenVertex(right, bottom, centre.z, diffuse, specular, 1.0f, 1.0f);
    corners[2] = MakeScreenVertex(right, top, centre.z, diffuse, specular, 1.0f, 0.0f);
    corners[3] = MakeScreenVertex(left, top, centre.z, diffuse, specular, 0.0f, 0.0f);
}

// A billboard's fan and the device texture it is drawn with; null when there is nothing to
// draw.
IDirect3DBaseTexture8* PutBillboardFor(ScreenVertex corners[4], Texture* texture, Vec3 point,
                                       float size, D3DCOLOR diffuse, D3DCOLOR specular) {
    IDirect3DBaseTexture8* deviceTexture = DeviceTextureOf(texture);
    Vec3 centre;
    float half = 0.0f;
    if (!gD3DDevice || !deviceTexture || !BillboardSquare(point, size, &centre, &half))
        return nullptr;
    PutBillboard(corners, centre, half, diffuse, specular);
    return deviceTexture;
}

} // namespace

void DrawFlatQuad(float x, float y, float z, float halfSize, Texture* texture, D3DCOLOR diffuse,
                  float zOffset) {
    TableQuadVertex* corners = LockQuad();
    if (!corners)
        return;
    // Strip order: (-, -), (+, -), (-, +), (+, +).
    for (int k = 0; k < 4; ++k) {
        const bool right = (k & 1) != 0;
        const bool front = k < 2;
        corners[k] = TableQuadVertex{right ? x + halfSize : x - halfSize,
                                     front ? y - halfSize : y + halfSize,
                                     z + zOffset,
                                     0.0f,
                                     diffuse,
                                     gSpriteSpecular,
                                     right ? 1.0f : 0.0f,
                                     front ? 1.0f : 0.0f};
    }
    gQuadVB->Unlock();

    DWORD cullMode = D3DCULL_CCW;
    gD3DDevice->GetRenderState(D3DRS_CULLMODE, &cullMode);
    gD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawQuad(D3DPT_TRIANGLESTRIP, texture);
    gD3DDevice->SetRenderState(D3DRS_CULLMODE, cullMode);
}

void DrawRotatedQuad(float x, float y, float z, float size, Texture* texture, float angle,
                     D3DCOLOR diffuse, float zOffset) {
    TableQuadVertex* corners = LockQuad();
    if (!corners)
        return;
    static const float kCornerU[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static const float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Corners size / 0.7 from the centre: the inscribed circle is a little wider than size.
    const float reach = size * 1.4285715f;
    for (int k = 0; k < 4; ++k) {
        const float a = angle + (float)k * kQuarterTurn;
        corners[k] = TableQuadVertex{x + std::cos(a) * reach,
                                     y + std::sin(a) * reach,
                                     z + zOffset,
                                     0.0f,
                                     diffuse,
                                     gSpriteSpecular,
                                     kCornerU[k],
                                     kCornerV[k]};
    }
    gQuadVB->Unlock();

    gD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    gD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawQuad(D3DPT_TRIANGLEFAN, texture);
    // The game screen's own states: its mirrored view culls clockwise, and it is lit.
    gD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    gD3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void DrawBillboard(Texture* texture, Vec3 point, float size, D3DCOLOR diffuse, D3DCOLOR specular) {
    ScreenVertex corners[4];
    IDirect3DBaseTexture8* deviceTexture =
        PutBillboardFor(corners, texture, point, size, diffuse, specular);
    if (!deviceTexture)
        return;
    DrawScreen(D3DPT_TRIANGLEFAN, 2, corners, deviceTexture);
}

void DrawRotatedBillboard(Texture* texture, Vec3 point, float size, float angle, D3DCOLOR diffuse,
                          D3DCOLOR specular) {
    ScreenVertex corners[4];
    IDirect3DBaseTexture8* deviceTexture =
        PutBillboardFor(corners, texture, point, size, diffuse, specular);
    if (!deviceTexture)
        return;
    // The picture turns inside the square: its corners' texture coordinates run round a
    // circle through the texture's corners, and what falls outside repeats the edge.
    for (int k = 0; k < 4; ++k) {
        const float a = (float)k * kQuarterTurn + angle;
        corners[k].u = 0.5f + 0.7071f * std::cos(a);
        corners[k].v = 0.5f + 0.7071f * std::sin(a);
    }
    DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    gD3DDevice->GetTextureStageState(0, D3DTSS_ADDRESSU, &addressU);
    gD3DDevice->GetTextureStageState(0, D3DTSS_ADDRESSV, &addressV);
    gD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    gD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    DrawScreen(D3DPT_TRIANGLEFAN, 2, corners, deviceTexture);
    gD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, addressU);
    gD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, addressV);
}

void Sprite_DrawRotatedSnapped(Texture* texture, float x, float y, float /*unused*/, float radius,
                               float angle) {
    // Pixel centres, so that an unturned icon maps its texels one to one.
    Sprite_DrawRotated(texture, std::floor(x + 0.5f) - 0.5f, std::floor(y + 0.5f) - 0.5f, radius,
                       angle);
}

void DrawLine2D(float x1, float y1, float x2, float y2, D3DCOLOR colour) {
    if (!gD3DDevice)
        return;
    const ScreenVertex ends[2] = {
        MakeScreenVertex(x1, y1, 0.0f, colour, kBlackSpecular, 0.0f, 0.0f),
        MakeScreenVertex(x2, y2, 0.0f, colour, kBlackSpecular, 0.0f, 0.0f),
    };
    DrawScreen(D3DPT_LINELIST, 1, ends, nullptr);
}

void DrawCross2D(float x, float y, D3DCOLOR colour) {
    DrawLine2D(x - 2.0f, y, x + 2.0f, y, colour);
    DrawLine2D(x, y - 2.0f, x, y + 2.0f, colour);
}

void DrawCross3D(Vec3 point, D3DCOLOR colour) {
    Mat_TransformPointProj(&point, &gMatViewProj);
    const float width = (float)gScreenWidth;
    const float height = (float)gScreenHeight;
    const float x = width * point.x * 0.5f + width / 2.0f;
    const float y = height / 2.0f - height * point.y * 0.5f;
    // A point on the camera plane has no place on the screen.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    DrawCross2D(x, y, colour);
}

void DrawRect2D(const SRect2D* rect, D3DCOLOR colour) {
    if (!gD3DDevice || !rect)
        return;
    const float left = (float)rect->left, top = (float)rect->top;
    const float right = (float)rect->right, bottom = (float)rect->bottom;
    const ScreenVertex corners[4] = {
        MakeScreenVertex(left, bottom, 0.0f, colour, kBlackSpecular, 0.0f, 0.0f),
        MakeScreenVertex(right, bottom, 0.0f, colour, kBlackSpecular, 0.0f, 0.0f),
        MakeScreenVertex(right, top, 0.0f, colour, kBlackSpecular, 0.0f, 0.0f),
        MakeScreenVertex(left, top, 0.0f, colour, kBlackSpecular, 0.0f, 0.0f),
    };
    DrawScreen(D3DPT_TRIANGLEFAN, 2, corners, nullptr);
}

PrimitivesKeyQuery Primitives_GetKeyQuery() {
    return gKeyQuery;
}

void Primitives_SetKeyQuery(PrimitivesKeyQuery query) {
    gKeyQuery = query;
}

void DrawWorldLine(Vec3 p1, Vec3 p2, D3DCOLOR colour1, D3DCOLOR colour2) {
    if (!gD3DDevice)
        return;
    if (colour2 == 1)
        colour2 = colour1;
    // The editor's band view: the line as the outlines draw theirs.
    if (gKeyQuery && gKeyQuery(PRIMITIVES_BAND_VIEW_KEY)) {
        Mat_TransformPoint(&p1, &gMatCurrent);
        Mat_TransformPoint(&p2, &gMatCurrent);
        Vec3 a, b;
        ProjectToScreen(&a, p1);
        ProjectToScreen(&b, p2);
        LineBatch_DrawSegment(a.x, a.y, b.x, b.y, colour1);
        return;
    }
    const SColourVertex ends[2] = {{p1.x, p1.y, p1.z, colour1}, {p2.x, p2.y, p2.z, colour2}};
    gD3DDevice->SetTransform(D3DTS_WORLD, &gMatCurrent);
    gD3DDevice->SetTexture(0, nullptr);
    // Vertex colours as they are: a lit vertex without a normal would take the material.
    DWORD lighting = TRUE;
    gD3DDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
    gD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    gD3DDevice->SetVertexShader(COLOURVERTEX_FVF);
    gD3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, ends, sizeof(SColourVertex));
    gD3DDevice->SetRenderState(D3DRS_LIGHTING, lighting);
}
