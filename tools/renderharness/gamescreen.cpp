#include "tools/renderharness/gamescreen.h"

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/linebatch.h"
#include "graphics/matstack.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "world/level.h"

namespace renderharness {

void LoadGameScreen() {
    SharedBuffers_Create();
    Sprite_Create();
    LineBatch_LoadTexture();
    GameTextures_Load(nullptr);
    ScreenCapture_Create();
    Game_LoadResources();
}

void ReleaseGameScreen() {
    Level_ReleaseScene();
    Level_Clear();
    Game_FreeResources();
    ScreenCapture_Delete();
    GameTextures_Release();
    LineBatch_ReleaseTexture();
    Sprite_Release();
    SharedBuffers_Release();
    Camera_SetDeviceHooks(nullptr);
    if (gBackBuffer) {
        gBackBuffer->Release();
        gBackBuffer = nullptr;
    }
    gD3DDevice = nullptr;
    MatStack_Init(64); // a fresh stack for whatever runs next
}

} // namespace renderharness
