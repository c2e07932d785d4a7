#include "graphics/sprite.h"

#include <cmath>
#include <cstring>

#include "core/appstate.h"
#include "graphics/matstack.h"
#include "graphics/texture.h"

IDirect3DVertexBuffer8* gSpriteVB = nullptr;
D3DCOLOR gSpriteDiffuse = 0xFFFFFFFF;
D3DCOLOR gSpriteSpecular = 0xFF000000;
int gSpriteVirtualScreen = 0;

namespace {

const float kVirtualScreenWidth = 640.0f;
const float kPi = 3.14159265358979f;

// The device texture of a sprite's texture, or null when there is nothing to draw from:
// no texture (its file did not load), no device texture (released or not yet made), or a
// device size of 0, which the texture coordinates divide by.
IDirect3DTexture8* DrawableTexture(const Texture* texture) {
    if (!texture || !texture->GetDeviceTexture() || texture->width == 0 || texture->height == 0)
        return nullptr;
    return texture->GetDeviceTexture();
}

// Sprite coordinates to the screen: unchanged, or from the virtual 640 x 480 screen into
// the current view.
void ToScreen(float* x, float* y, float* scale) {
    *scale = 1.0f;
    if (!gSpriteVirtualScreen)
        return;
    *scale = (float)gViewRect.width / kVirtualScreenWidth;
    *x = (float)gViewRect.x + *x * *scale;
    *y = (float)gViewRect.y + *y * *scale;
}

// The quad over (left, top)-(right, bottom) in strip order: left bottom, right bottom,
// left top, right top.
void PutQuad(ScreenVertex* quad, float left, float top, float right, float bottom, D3DCOLOR diffuse,
             D3DCOLOR specular, float u0, float v0, float u1, float v1) {
    Sprite_SetVertex(&quad[0], Vec3{left, bottom, 0.0f}, 1.0f, diffuse, specular, u0, v1);
    Sprite_SetVertex(&quad[1], Vec3{right, bottom, 0.0f}, 1.0f, diffuse, specular, u1, v1);
    Sprite_SetVertex(&quad[2], Vec3{left, top, 0.0f}, 1.0f, diffuse, specular, u0, v0);
    Sprite_SetVertex(&quad[3], Vec3{right, top, 0.0f}, 1.0f, diffuse, specular, u1, v0);
}

// The whole buffer locked without flags, the quad written at its start. False when there
// is no buffer or it cannot be locked.
bool WriteQuad(const ScreenVertex quad[4]) {
    if (!gSpriteVB)
        return false;
    BYTE* data = nullptr;
    if (FAILED(gSpriteVB->Lock(0, 0, &data, 0)) || !data)
        return false;
    std::memcpy(data, quad, 4 * sizeof(ScreenVertex));
    gSpriteVB->Unlock();
    return true;
}

void DrawQuad(IDirect3DTexture8* texture) {
    IDirect3DDevice8* device = gD3DDevice;
    if (!device)
        return;
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetStreamSource(0, gSpriteVB, sizeof(ScreenVertex));
    device->SetVertexShader(SCREENVERTEX_FVF);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

} // namespace

HRESULT Sprite_Create() {
    gSpriteDiffuse = 0xFFFFFFFF;
    gSpriteSpecular = 0xFF000000;
    gSpriteVirtualScreen = 0;
    // A restore without the invalidation before it must not leak the old buffer.
    Sprite_Release();
    if (!gD3DDevice)
        return E_FAIL;
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (FAILED(gD3DDevice->CreateVertexBuffer(SPRITE_VB_VERTICES * sizeof(ScreenVertex), 0,
                                              SCREENVERTEX_FVF, D3DPOOL_DEFAULT, &buffer)) ||
        !buffer)
        return E_FAIL;
    gSpriteVB = buffer;
    return S_OK;
}

void Sprite_Release() {
    if (gSpriteVB) {
        gSpriteVB->Release();
        gSpriteVB = nullptr;
    }
}

void Sprite_SetColors(D3DCOLOR diffuse, D3DCOLOR specular) {
    gSpriteDiffuse = diffuse;
    gSpriteSpecular = specular;
}

void Sprite_SetVertex(ScreenVertex* vertex, const Vec3& position, float rhw, D3DCOLOR diffuse,
                      D3DCOLOR specular, float u, float v) {
    vertex->x = position.x;
    vertex->y = position.y;
    vertex->z = position.z;
    vertex->rhw = rhw;
    vertex->diffuse = diffuse;
    vertex->specular = specular;
    vertex->u = u;
    vertex->v = v;
}

void Sprite_Draw(Texture* texture, float x, float y) {
    if (!texture)
        return;
    Sprite_DrawStretched(texture, x, y, (float)texture->sourceWidth, (float)texture->sourceHeight);
}

void Sprite_DrawStretched(Texture* texture, float x, float y, float w, float h) {
    IDirect3DTexture8* deviceTexture = DrawableTexture(texture);
    if (!deviceTexture)
        return;
    float scale;
    ToScreen(&x, &y, &scale);
    w *= scale;
    h *= scale;
    // Half a texel in: the screen's pixel centres meet the texel centres, so an image drawn
    // at its own size on whole pixels is copied texel for texel.
    const float halfU = 0.5f / (float)texture->width;
    const float halfV = 0.5f / (float)texture->height;
    ScreenVertex quad[4];
    PutQuad(quad, x, y, x + w, y + h, gSpriteDiffuse, gSpriteSpecular, halfU, halfV, 1.0f + halfU,
            1.0f + halfV);
    if (WriteQuad(quad))
        DrawQuad(deviceTexture);
}

void Sprite_DrawRotated(Texture* texture, float x, float y, float radius, float angle) {
    IDirect3DTexture8* deviceTexture = DrawableTexture(texture);
    if (!deviceTexture)
        return;
    float scale;
    ToScreen(&x, &y, &scale);
    radius *= scale;
    // Corner k at angle + 5/4 pi - k pi/2: at angle 0 the corners run left bottom, left top,
    // right top, right bottom; y is negated because the screen's y points down.
    static const float kCornerU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float kCornerV[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ScreenVertex corner[4];
    for (int k = 0; k < 4; ++k) {
        const float a = angle + 5.0f * kPi / 4.0f - (float)k * kPi / 2.0f;
        Sprite_SetVertex(&corner[k], Vec3{x + radius * std::cos(a), y - radius * std::sin(a), 0.0f},
                         1.0f, gSpriteDiffuse, gSpriteSpecular, kCornerU[k], kCornerV[k]);
    }
    const ScreenVertex strip[4] = {corner[0], corner[3], corner[1], corner[2]};
    if (WriteQuad(strip))
        DrawQuad(deviceTexture);
}

void Sprite_FillRect(float x, float y, float w, float h, D3DCOLOR argb) {
    float scale;
    ToScreen(&x, &y, &scale);
    w *= scale;
    h *= scale;
    ScreenVertex quad[4];
    PutQuad(quad, x, y, x + w, y + h, argb, 0xFF000000, 0.0f, 0.0f, 1.0f, 1.0f);
    if (WriteQuad(quad))
        DrawQuad(nullptr);
}
