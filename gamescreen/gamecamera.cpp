// The game screen's render states, light, fog and camera: once when the screen opens, and
// the parts every frame sets again. The camera's position itself comes from the game flow
// (world/gameflow.cpp: the four views, the fly-in and the end-camera blend).
#include "gamescreen/gamerender.h"

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "graphics/lights.h"
#include "graphics/matstack.h"
#include "world/gameflow.h"

namespace {

void SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (gD3DDevice)
        gD3DDevice->SetRenderState(state, value);
}

float ScreenAspect() {
    // Height / width: the picture keeps square pixels.
    if (gScreenWidth <= 0 || gScreenHeight <= 0)
        return 0.75f;
    return static_cast<float>(gScreenHeight) / static_cast<float>(gScreenWidth);
}

} // namespace

void Game_SetUpScreen() {
    Scene_InitLightsAndFog();
    Lights_Reset();

    gCameraNear = 2.0f;
    gCameraFar = 50.0f;

    // Fog takes effect only on devices with table fog.
    Fog_Apply();
    Fog_SetColor(0xFF6F6F7F);
    Fog_SetRange(50.0f, 350.0f);
    Fog_Enable();

    Vec3_Set(&gLightDir, 0.3f, -0.6f, -0.6f);
    Vec3_Normalize(&gLightDir);
    // The shadows of the game flow fall along the same light.
    Game_SetLightDirection(&gLightDir);

    const float ambient[4] = {0.0f, 0.8f, 0.85f, 0.9f};
    const float diffuse[4] = {0.0f, 0.9f, 0.95f, 1.0f};
    const float specular[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    Lights_SetAmbient(0, ambient);
    Lights_SetDiffuse(0, diffuse);
    Lights_SetSpecular(0, specular);
    Lights_Apply();

    MatStack_SetMode(MATMODE_PROJECTION);
    MatStack_ResetMode();
    Camera_SetPerspective(0.9f, ScreenAspect(), gCameraNear, gCameraFar);
    Camera_ApplyTransforms();
    MatStack_SetMode(MATMODE_WORLD);

    Vec3_Set(&gCameraUp, 0.0f, 0.0f, 1.0f);
    Vec3_Set(&gCameraTarget, 0.0f, 0.0f, 0.0f);
    Vec3_Set(&gCameraEye, -3.0f, -3.0f, 3.0f);
    MatStack_SetMode(MATMODE_VIEW);
    MatStack_ResetMode();
    Camera_LookAt(&gCameraEye, &gCameraTarget, &gCameraUp);
    MatStack_SetMode(MATMODE_WORLD);

    SetRenderState(D3DRS_DITHERENABLE, TRUE);
    SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    SetRenderState(D3DRS_AMBIENT, 0xFF000000);
}

void Game_SetFrameStates() {
    SetRenderState(D3DRS_DITHERENABLE, TRUE);
    SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    App_Begin2D();
    SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    SetRenderState(D3DRS_ALPHAREF, 0);
    SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
}

void Game_SetFrameLight() {
    const float ambient[4] = {1.0f, 0.66f, 0.66f, 0.66f};
    const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float specular[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    Lights_SetAmbient(0, ambient);
    Lights_SetDiffuse(0, diffuse);
    Lights_SetSpecular(0, specular);
    Lights_Apply();
}

void Game_SetFrameCamera() {
    MatStack_SetMode(MATMODE_VIEW);
    MatStack_ResetMode();
    Camera_LookAt(&gCameraEye, &gCameraTarget, &gCameraUp);

    MatStack_SetMode(MATMODE_PROJECTION);
    MatStack_ResetMode();
    const float aspect = ScreenAspect();
    // 0.9 at 4:3; wider screens keep that vertical field and see more to the sides.
    const float fovY = ((aspect > 0.75f ? aspect : 0.75f) * 0.7f + 0.225f) * 1.2f;
    Camera_SetPerspective(fovY, aspect, gCameraNear, gCameraFar);
    Camera_ApplyTransforms();

    MatStack_SetMode(MATMODE_WORLD);
    MatStack_ResetMode();
    MatStack_PushIdentity();
    View_SetLayout(0, gScreenWidth, gScreenHeight);
}
