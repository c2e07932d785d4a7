// The resources the menus and the game screen share: loaded once by the loading screen's
// loader thread, given back once at shutdown.
#include "frontend/intro.h"

#include "core/d3dapp.h"
#include "core/datafolders.h"
#include "gamescreen/gameresources.h"
#include "graphics/font.h"
#include "graphics/imagestrip.h"
#include "graphics/linebatch.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "inputaudio/sound.h"
#include "platform/win32/files.h"

#include <cstdio>

CSound* gFinishedSound = nullptr; // "Sound/finished.wav"
Texture* gLevelCompleteTexture = nullptr;
Texture* gReplaySignTexture = nullptr; // "Tmap/r.tga"

namespace {

void ReleaseHeld(Texture** texture) {
    ReleaseTexture(*texture);
    *texture = nullptr;
}

// The game screen's own shared resources (line texture, its textures, the screen
// capture); one call so that the game screen can take it over as a whole.
void GameScreenShared_Load(void (*step)()) {
    LineBatch_LoadTexture();
    step();
    GameTextures_Load(step);
    ScreenCapture_Create();
    step();
}

void GameScreenShared_Release() {
    ScreenCapture_Delete();
    GameTextures_Release();
    LineBatch_ReleaseTexture();
}

void MakeFolder(const char* format, const char* root) {
    char path[MAX_PATH];
    if (std::snprintf(path, sizeof(path), format, root) < static_cast<int>(sizeof(path)))
        CreateDirectoryA(path, nullptr);
}

} // namespace

void LoadLevelCompleteBanner() {
    gLevelCompleteTexture = LoadTexture("tmap/levelComplete.tga");
}

void ReleaseLevelCompleteBanner() {
    ReleaseHeld(&gLevelCompleteTexture);
}

void LoadCommonResources() {
    MakeFolder("%sRecords", GetUserDataFolder());
    MakeFolder("%sLevels", GetCommonDataFolder());

    gFontSmall.Load("Tmap/_fontSmall.fnt");
    Loading_Step();
    gFontTip.Load("Tmap/_fonttip.fnt");
    Loading_Step();
    gFontTip2.Load("Tmap/_fonttip.fnt");
    gFontTip2.pixelSnap = 1;
    Loading_Step();

    LoadLevelCompleteBanner();
    Loading_Step();

    // A missing file leaves a silent sound.
    gFinishedSound = new CSound();
    gFinishedSound->Load("Sound/finished.wav", SOUND_CTRL_VOLUME, 1);
    Loading_Step();

    GameScreenShared_Load(Loading_Step);
    gReplaySignTexture = LoadTexture("Tmap/r.tga");
    Loading_Step();

    // The game data makes no start sign, contour strips or effect pictures: nothing in
    // the game draws them, so they are not asked for. Their step still counts.
    Loading_Step();
    // The skin is cut on the main thread once the load is done (gsIntro Close).
}

void GameScene_Release() {
    if (!gIntroResourcesMade)
        return; // a run without the loading screen (the start-up test state)
    gIntroResourcesMade = 0;
    Gui_Shutdown();
    ReleaseHeld(&gReplaySignTexture);
    GameScreenShared_Release();
    Sprite_Release();
    SharedBuffers_Release();
    delete gFinishedSound;
    gFinishedSound = nullptr;
    ReleaseLevelCompleteBanner();
    gFontTip2.Release();
    gFontTip.Release();
    gFontBig.Release();
    gFontSmall.Release();
}
