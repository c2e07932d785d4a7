#include "graphics/shadowmesh.h"

#include <cmath>

#include "core/appstate.h"
#include "graphics/meshdetail.h"
#include "graphics/primitives.h"

CMeshEx gShadowMesh;
const Vec3* gShadowLightDir = nullptr;

namespace {

const float kTwoPi = 6.2831855f;
const float kBoardHalf = 5.0f; // the board spans -5..5 in x and y

float ClampToBoard(float value) {
    if (value < -kBoardHalf)
        return -kBoardHalf;
    if (value > kBoardHalf)
        return kBoardHalf;
    return value;
}

} // namespace

void CMeshEx::SetShadowMaterial() {
    if (gStencilEffects)
        InitMaterial(0x000000, nullptr, 0.5f);
    else
        InitMaterial(0xFFFFFF, shadowTexture, 1.0f);
}

void CMeshEx::BuildShadowFan(Texture* boardTexture) {
    const int points = gDiscSegments;
    // A fan needs three points; fewer would make a mesh that draws nothing anyway.
    if (points < 3)
        return;
    for (int i = 0; i < points; ++i)
        AddVertex(0.0f, 0.0f, gHeightOffset, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0);
    UploadVertices();
    BeginPrimitive(D3DPT_TRIANGLEFAN);
    for (int i = 0; i < points; ++i)
        indices.Add(static_cast<uint16_t>(i));
    EndPrimitive();
    shadowTexture = boardTexture;
    SetShadowMaterial();
    built = 1;
}

void CMeshEx::DrawShadowEllipse(float x, float y, float /*z*/, float r) {
    if (!built || !gD3DDevice)
        return;
    // The stencil switch may have changed since the fan was built.
    SetShadowMaterial();

    Vec3 light;
    if (gShadowLightDir)
        light = *gShadowLightDir;
    else
        Vec3_Set(&light, 0.0f, 0.0f, -1.0f);
    // A light along the board casts no shadow onto it.
    if (light.z == 0.0f)
        return;

    // The centre: where the ball's centre (at height r) projects onto the board.
    Vec3 centre;
    Vec3_Set(&centre, x - light.x * r / light.z, y - light.y * r / light.z, 0.0f);

    Vec3 along;
    Vec3_Set(&along, light.x, light.y, 0.0f);
    const float horizontal = Vec3_Length(&along);
    if (horizontal > 0.0f)
        Vec3_Normalize(&along);
    else
        Vec3_Set(&along, 0.0f, 1.0f, 0.0f);
    // The minor axis across the light keeps the ball's radius; the major axis along it is
    // stretched by the slant of the light.
    Vec3 minor;
    Vec3_Set(&minor, along.y * r, -along.x * r, 0.0f);
    Vec3 major;
    Vec3_Scaled(&major, &along, r / std::cos(std::atan2(horizontal, -light.z)));

    MeshVertex* points = static_cast<MeshVertex*>(vertexBuffer.Lock());
    if (!points)
        return;
    // The fan as it was built: a detail change since then must not write past its buffer.
    const uint32_t count = vertexBuffer.count;
    for (uint32_t i = 0; i < count; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(count);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        MeshVertex& point = points[i];
        point.x = centre.x + minor.x * c + major.x * s;
        point.y = centre.y + minor.y * c + major.y * s;
        point.z = 0.0f;
        if (gShadowClamp) {
            point.x = ClampToBoard(point.x);
            point.y = ClampToBoard(point.y);
        }
        // The whole buffer is rewritten: the lock discards it.
        point.nx = 0.0f;
        point.ny = 0.0f;
        point.nz = 1.0f;
        SetTableUV(&point);
    }
    vertexBuffer.Unlock();

    gD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    Draw();
    gD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}
