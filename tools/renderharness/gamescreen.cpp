#include "tools/renderharness/gamescreen.h"

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/gamescreen.h"
#include "gamescreen/scene.h"
#include "graphics/matstack.h"
#include "graphics/sprite.h"
#include "world/level.h"

namespace renderharness {

void LoadGameScreen() {
    // The game makes the sprite buffer when its device is restored; the harness has no
    // framework to do it.
    Sprite_Create();
    GameScreen_Load(nullptr);
    Game_LoadResources();
}

void ReleaseGameScreen() {
    Level_ReleaseScene();
    Level_Clear();
    Game_FreeResources();
    GameScreen_Release();
    Sprite_Release();
    Camera_SetDeviceHooks(nullptr);
    if (gBackBuffer) {
        gBackBuffer->Release();
        gBackBuffer = nullptr;
    }
    gD3DDevice = nullptr;
    MatStack_Init(64); // a fresh stack for whatever runs next
}

} // namespace renderharness
