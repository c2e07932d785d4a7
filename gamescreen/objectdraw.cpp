// The per-frame drawing of the level objects that are not meshes: balls as billboards,
// the springs' tops, magnets, finish circles and their numbers; and the stencil switch
// the passes share.
#include "gamescreen/gamerender.h"

#include "core/appstate.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/levelobject.h"

#include <cmath>

namespace {

const D3DCOLOR kWhite = 0xFFFFFFFF;
const D3DCOLOR kBlack = 0xFF000000;

void SetDepthWrites(BOOL on) {
    if (gD3DDevice)
        gD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, on);
}

// A magnetic ball is tinted red for a positive magnetism and blue for a negative one, in
// full from a magnetism of 3.
D3DCOLOR BallTint(float magnetism) {
    const float f = ClampF(magnetism * 0.33333334f, -1.0f, 1.0f);
    if (f <= 0.0f)
        return kBlack + static_cast<D3DCOLOR>(-f * 255.0f);
    return kBlack + (static_cast<D3DCOLOR>(f * 255.0f) << 16);
}

} // namespace

void Stencil_Set(D3DCMPFUNC function, DWORD reference, D3DSTENCILOP fail, D3DSTENCILOP pass) {
    IDirect3DDevice8* device = gD3DDevice;
    if (!device)
        return;
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFAIL, fail);
    device->SetRenderState(D3DRS_STENCILZFAIL, fail);
    device->SetRenderState(D3DRS_STENCILPASS, pass);
    device->SetRenderState(D3DRS_STENCILFUNC, function);
    device->SetRenderState(D3DRS_STENCILREF, reference);
    device->SetRenderState(D3DRS_STENCILMASK, 255);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 255);
}

void Stencil_Off() {
    if (gD3DDevice)
        gD3DDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

void Ball_Draw(const CBall* ball) {
    Vec3 at = ball->pos;
    Mat_TransformPoint(&at, &gMatCurrent);
    Texture* texture = gMirrorPass && gBallMirrorTexture ? gBallMirrorTexture : gBallTexture;
    DrawRotatedBillboard(texture, at, ball->radius, 0.7853982f, kWhite, BallTint(ball->magnetism));
    if (ball->inFinish)
        DrawRotatedBillboard(gFinishTexture, at, ball->radius, gClockTime * 8.0f, kWhite, kBlack);
}

void Mushroom_DrawTop(const CMushroom* spring) {
    // A kick parts the two discs and flashes them; the flash peaks about 0.035 s after the
    // hit and is gone within a quarter of a second. A spring never hit stays black.
    const float p = ClampF(1.0f - (gLevelTime - spring->lastHitTime), 0.0f, 1.0f);
    const float q = std::pow(p, 20.0f);
    const float s = std::sin(q * 3.1415925f);
    const D3DCOLOR brightness = static_cast<D3DCOLOR>(255.0f * s);
    const D3DCOLOR colour = kBlack + brightness * 0x010101u;
    const float lift = gWallHeight * s * 0.1f;
    SetDepthWrites(FALSE);
    DrawFlatQuad(spring->center.x, spring->center.y, spring->center.z, spring->radius,
                 gSpringTexture, colour, gWallHeight * 0.3f + lift);
    DrawFlatQuad(spring->center.x, spring->center.y, spring->center.z, spring->radius,
                 gSpringTexture, colour, gWallHeight * 0.7f - lift);
    SetDepthWrites(TRUE);
}

void Magnet_Draw(const CMagnet* magnet) {
    // A negative strength gives the same square; its sign picks the picture.
    Texture* texture = magnet->strength < 0.0f ? gMagnetTextures[0] : gMagnetTextures[1];
    DrawFlatQuad(magnet->center.x, magnet->center.y, magnet->center.z, magnet->strength, texture,
                 kWhite, gHeightOffset);
}

void Finish_DrawCircle(const CFinish* finish) {
    DrawRotatedQuad(finish->center.x, finish->center.y, finish->center.z, finish->radius,
                    gFinishTexture, gLevelTime * 3.0f, kWhite, gHeightOffset);
}

void Finish_DrawNumber(const CFinish* finish) {
    int missing = finish->ballsRequired - finish->ballsIn;
    if (missing > 9)
        missing = 9;
    if (missing <= 0)
        return;
    // A changed count pops the number up and fades it to 60 % over 0.7 s.
    const float f = ClampF((gLevelTime - finish->lastChangeTime) * 1.4285715f, 0.0f, 1.0f);
    const float g = 1.0f - f;
    const float halfSize = (1.0f + 0.2f * g) * ClampF(1.2f * finish->radius, 0.2f, 0.4f);
    const D3DCOLOR alpha = static_cast<D3DCOLOR>((1.0f - 0.4f * f) * 255.0f);
    DrawFlatQuad(finish->center.x, finish->center.y, finish->center.z, halfSize,
                 gNumberTextures[missing], (alpha << 24) | 0x00FFFFFFu, 1.2f + 0.1f * g);
}
