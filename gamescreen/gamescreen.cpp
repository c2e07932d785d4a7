/*
 * Loads the drawing resources shared by the menus and game screens, reporting progress through an
 * optional callback, and releases them in exactly the reverse order of loading.
 */
#include "gamescreen/gamescreen.h"

#include "gamescreen/gameresources.h"
#include "graphics/linebatch.h"
#include "graphics/sharedbuffers.h"

namespace {

void CountStep(void (*step)()) {
    if (step)
        step();
}

} // namespace

void GameScreen_Load(void (*step)()) {
    SharedBuffers_Create();
    LineBatch_LoadTexture();
    CountStep(step);
    GameTextures_Load(step);
    ScreenCapture_Create();
    CountStep(step);
}

void GameScreen_Release() {
    ScreenCapture_Delete();
    GameTextures_Release();
    LineBatch_ReleaseTexture();
    SharedBuffers_Release();
}
